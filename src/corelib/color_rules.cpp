// color_rules: colour tables from rules text as people write it.
//
// One rule point a line: a value, then a colour.
//   value:  a number ("-12.5", "1e3"), a percentage of the range min..max
//           ("0%", "37.5%", "100%"; any finite percentage, so "110%" lies
//           beyond max), "nv" (the colour of null cells) or "default"
//           (the colour of values that no rule covers).
//   colour: "r:g:b", "r g b" with an optional fourth number (alpha, read
//           and ignored), or a name of the named colour table ("aqua").
//           Components are whole numbers 0 to 255; a named colour's
//           fractions become components rounded to the nearest (0.75 ->
//           191, 0.5 -> 128).
// Fields are separated by blanks or commas.  Each two consecutive value
// points make one rule, from the first point's value and colour to the
// second's, added in order, so where two rules meet the later one wins; a
// lone value point is a rule of that one value.  "nv" and "default" lines
// stand outside the chain of points.
#include <cmath>
#include <string>
#include <vector>

#include "color_file.hpp"
#include "gis.h"
#include "guard.hpp"

namespace tovak::color {

namespace {

struct Point {
    enum Kind { value, null_value, default_value } kind = value;
    double v = 0.0;
    Rgb color;
};

class RulesParser {
public:
    RulesParser(DCELL min, DCELL max) : min_(min), max_(max) {}

    // The point of one line: false with the problem.
    bool parse_line(std::string_view line, Point &p, std::string &problem) const {
        constexpr std::string_view separators = ",";
        std::vector<std::string_view> f;
        for (auto field = next_field(line, separators); !field.empty();
             field = next_field(line, separators))
            f.push_back(field);
        if (f.empty()) {
            problem = "no value";
            return false;
        }
        return value(f[0], p, problem) && color(f, p.color, problem);
    }

private:
    bool value(std::string_view s, Point &p, std::string &problem) const {
        if (s == "nv") {
            p.kind = Point::null_value;
            return true;
        }
        if (s == "default") {
            p.kind = Point::default_value;
            return true;
        }
        const bool percent = s.back() == '%';
        if (percent)
            s.remove_suffix(1);
        if (!parse_number(s, p.v)) {
            std::string shown(s);
            if (percent)
                shown += '%';
            problem = quoted(shown);
            problem += " is not a value (a number, a percentage, nv or default)";
            return false;
        }
        if (percent) {
            if (!(min_ <= max_) || !std::isfinite(min_) || !std::isfinite(max_)) {
                problem = "a percentage needs a finite range with min no greater than max";
                return false;
            }
            p.v = std::lerp(min_, max_, p.v / 100.0);
        }
        if (!std::isfinite(p.v)) {
            problem = "the value is not finite";
            return false;
        }
        return true;
    }

    static bool color(const std::vector<std::string_view> &f, Rgb &c, std::string &problem) {
        if (f.size() == 1) {
            problem = "no colour after the value";
            return false;
        }
        if (f.size() == 2) {
            if (f[1].find(':') != std::string_view::npos) {
                if (parse_rgb(f[1], c))
                    return true;
                problem = quoted(f[1]) + " is not a colour r:g:b with components 0 to 255";
                return false;
            }
            float r, g, b;
            if (G_color_values(std::string(f[1]).c_str(), &r, &g, &b) == 1) {
                c = Rgb{fraction(r), fraction(g), fraction(b)};
                return true;
            }
            problem = quoted(f[1]) + " is not a colour (r:g:b, r g b or a colour name)";
            return false;
        }
        if (f.size() == 3) {
            problem = "a colour needs three components, not two";
            return false;
        }
        if (f.size() > 5) {
            problem = "too many fields: a value, then r g b and at most an alpha";
            return false;
        }
        int alpha = 0;
        for (std::size_t i = 1; i < f.size(); ++i) {
            int &component = i == 1 ? c.r : i == 2 ? c.g : i == 3 ? c.b : alpha;
            if (!parse_component(f[i], component)) {
                problem = "component " + quoted(f[i]) + " is not a whole number from 0 to 255";
                return false;
            }
        }
        return true;
    }

    static int fraction(float f) { return static_cast<int>(std::floor(f * 255.0f + 0.5f)); }

    DCELL min_, max_;
};

}  // namespace

bool parse_rules(std::string_view text, DCELL min, DCELL max, Colors &table, std::string &why) {
    RulesParser parser(min, max);
    std::vector<Point> points;
    bool have_null = false, have_default = false;
    Rgb null_color, default_color;
    Lines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        if (line.find('\0') != std::string_view::npos) {
            why = at_line(lines.number(), "a NUL byte");
            G_init_colors(&table);
            return false;
        }
        if (skipped(line))
            continue;
        Point p;
        std::string problem;
        if (!parser.parse_line(line, p, problem)) {
            why = at_line(lines.number(), problem);
            G_init_colors(&table);
            return false;
        }
        if (p.kind == Point::null_value) {
            have_null = true;
            null_color = p.color;
        } else if (p.kind == Point::default_value) {
            have_default = true;
            default_color = p.color;
        } else {
            points.push_back(p);
        }
    }

    G_init_colors(&table);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point &a = points[i], &b = points[i + 1];
        G_add_d_raster_color_rule(&a.v, a.color.r, a.color.g, a.color.b, &b.v, b.color.r, b.color.g,
                                  b.color.b, &table);
    }
    if (points.size() == 1) {
        const Point &a = points[0];
        G_add_d_raster_color_rule(&a.v, a.color.r, a.color.g, a.color.b, &a.v, a.color.r, a.color.g,
                                  a.color.b, &table);
    }
    if (have_null)
        G_set_null_value_color(null_color.r, null_color.g, null_color.b, &table);
    if (have_default)
        G_set_default_color(default_color.r, default_color.g, default_color.b, &table);
    return true;
}

}  // namespace tovak::color

extern "C" int G_read_color_rules(struct Colors *colors, FILE *rules, DCELL min, DCELL max) {
    return tovak::guarded(-1, [&] {
        using namespace tovak::color;
        if (colors == nullptr || rules == nullptr)
            return failure("no colour table or no rules stream");
        std::string text;
        if (!read_stream(rules, text))
            return failure("cannot read the colour rules");
        Colors table;
        std::string why;
        if (!parse_rules(text, min, max, table, why))
            return failure(why);
        // As the builders do: the caller's table is made anew, not released.
        *colors = table;
        return 1;
    });
}
