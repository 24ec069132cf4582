// ask: prompts for the name of a map.  The prompt goes to standard error
// and the answer is one line of standard input, so that programs work the
// same with a terminal and with a pipe.
#include <cstdio>
#include <cstring>
#include <string>

#include "files.hpp"
#include "getl.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"

namespace {

enum class Kind { old_map, new_map, any_map, in_mapset };

// Answers that are not accepted before the prompt gives up: a program fed
// by a pipe that repeats a wrong answer must not loop for ever.
constexpr int max_tries = 10;

// Longest line kept while reading; the rest of a longer line is skipped.
// Anything longer than a name is refused, so no more is ever needed.
constexpr size_t line_keep = size_t{4} * GNAME_MAX;

struct Answer {
    bool end_of_input = false;
    bool too_long = false;
    std::string text;  // stripped of white space at both ends
};

Answer read_answer() {
    Answer a;
    a.end_of_input = !tovak::read_line(stdin, [&](char c) {
        if (a.text.size() < line_keep)
            a.text += c;
        else
            a.too_long = true;
        return true;
    });
    if (a.end_of_input)
        return a;
    size_t first = a.text.find_first_not_of(" \t\r\v\f");
    size_t last = a.text.find_last_not_of(" \t\r\v\f");
    a.text = first == std::string::npos ? std::string() : a.text.substr(first, last - first + 1);
    a.too_long = a.too_long || a.text.size() > GNAME_MAX - 1;
    return a;
}

void show_prompt(const char *prompt, Kind kind, const char *what) {
    if (prompt && *prompt)
        std::fprintf(stderr, "%s\n", prompt);
    switch (kind) {
    case Kind::old_map:
        std::fprintf(stderr, "Enter the name of an existing %s\n", what);
        break;
    case Kind::new_map:
        std::fprintf(stderr, "Enter a name for a new %s\n", what);
        break;
    case Kind::any_map:
        std::fprintf(stderr, "Enter the name of a new or existing %s\n", what);
        break;
    case Kind::in_mapset:
        std::fprintf(stderr, "Enter the name of a %s in mapset <%s>\n", what, G_mapset());
        break;
    }
    std::fprintf(stderr, "An empty line cancels.\n> ");
    std::fflush(stderr);
}

bool legal(const std::string &name) {
    if (G_legal_filename(name.c_str()) == 1)
        return true;
    // Only the message about a character lacks its newline.
    if (!name.empty() && name[0] != '.')
        std::fputc('\n', stderr);
    return false;
}

bool exists_here(const char *element, const std::string &name) {
    return G_find_file(element, name.c_str(), G_mapset()) != nullptr;
}

bool overwrite_confirmed(const char *what, const std::string &name, bool &end_of_input) {
    std::fprintf(stderr, "%s <%s> exists. Overwrite? (y/n) ", what, name.c_str());
    std::fflush(stderr);
    Answer yes = read_answer();
    end_of_input = yes.end_of_input;
    return !yes.text.empty() && (yes.text[0] == 'y' || yes.text[0] == 'Y');
}

const char *accept(char *name, const std::string &bare, const char *mapset) {
    std::snprintf(name, GNAME_MAX, "%s", bare.c_str());
    return tovak::mapset_name(mapset);
}

// why: the reason for a null result.
const char *ask(const char *prompt, char *name, const char *element, const char *label, Kind kind,
                bool warn, std::string &why) {
    if (!name || !element) {
        why = name ? "no element given to the prompt" : "no name buffer given to the prompt";
        return nullptr;
    }
    name[0] = '\0';
    const char *what = label && *label ? label : element;
    const std::string here = G_mapset();
    // New maps and maps of the current mapset need a current mapset.
    if (kind != Kind::old_map && here.empty()) {
        why = std::string("cannot ask for a ") + what + ": no current mapset: MAPSET is not set";
        return nullptr;
    }

    for (int tries = 0; tries < max_tries; ++tries) {
        show_prompt(prompt, kind, what);
        Answer a = read_answer();
        if (a.end_of_input || a.text.empty()) {
            why = std::string("no ") + what +
                  " chosen: " + (a.end_of_input ? "end of input" : "the answer was empty");
            return nullptr;
        }
        if (a.too_long) {
            std::fprintf(stderr, "The name is too long: at most %d characters.\n", GNAME_MAX - 1);
            continue;
        }
        // A '@' always qualifies the name by a mapset, as in the file lookup.
        std::string bare = a.text;
        std::string qualifier;
        if (tovak::split_map_name(bare).qualified) {
            char n[GNAME_MAX], m[GMAPSET_MAX];
            if (!G__name_is_fully_qualified(a.text.c_str(), n, m)) {
                std::fprintf(stderr, "<%s> is not a name qualified by a mapset.\n", a.text.c_str());
                continue;
            }
            bare = n;
            qualifier = m;
            if (kind != Kind::old_map && qualifier != here) {
                std::fprintf(stderr, "<%s> is not in the current mapset <%s>.\n", a.text.c_str(),
                             here.c_str());
                continue;
            }
        }
        if (!legal(bare))
            continue;

        switch (kind) {
        case Kind::old_map:
            if (const char *where = G_find_file(element, bare.c_str(), qualifier.c_str()))
                return accept(name, bare, where);
            std::fprintf(stderr, "%s <%s> not found.\n", what, a.text.c_str());
            break;
        case Kind::new_map:
            if (!exists_here(element, bare))
                return accept(name, bare, here.c_str());
            std::fprintf(stderr, "%s <%s> already exists.\n", what, bare.c_str());
            break;
        case Kind::any_map: {
            bool end_of_input = false;
            if (!warn || !exists_here(element, bare) ||
                overwrite_confirmed(what, bare, end_of_input))
                return accept(name, bare, here.c_str());
            if (end_of_input) {
                why = std::string("no ") + what + " chosen: end of input";
                return nullptr;
            }
            break;
        }
        case Kind::in_mapset:
            if (exists_here(element, bare))
                return accept(name, bare, here.c_str());
            std::fprintf(stderr, "%s <%s> not found in mapset <%s>.\n", what, bare.c_str(),
                         here.c_str());
            break;
        }
    }
    std::fprintf(stderr, "No valid answer after %d tries.\n", max_tries);
    why = std::string("no ") + what + " chosen: " + std::to_string(max_tries) + " answers refused";
    return nullptr;
}

const char *guarded_ask(const char *prompt, char *name, const char *element, const char *label,
                        Kind kind, bool warn) {
    return tovak::guarded<const char *>(nullptr, [&] {
        std::string why;
        const char *mapset = nullptr;
        {
            // Searches and name checks of refused answers are no failure
            // of the prompt: only its own result sets the reason.
            tovak::KeepReason keep;
            mapset = ask(prompt, name, element, label, kind, warn, why);
        }
        if (!mapset)
            tovak::set_reason("%s", why.c_str());
        return mapset;
    });
}

}  // namespace

extern "C" {

const char *G_ask_old(const char *prompt, char *name, const char *element, const char *label) {
    return guarded_ask(prompt, name, element, label, Kind::old_map, false);
}

const char *G_ask_new(const char *prompt, char *name, const char *element, const char *label) {
    return guarded_ask(prompt, name, element, label, Kind::new_map, false);
}

const char *G_ask_any(const char *prompt, char *name, const char *element, const char *label,
                      int warn) {
    return guarded_ask(prompt, name, element, label, Kind::any_map, warn != 0);
}

const char *G_ask_in_mapset(const char *prompt, char *name, const char *element, const char *label) {
    return guarded_ask(prompt, name, element, label, Kind::in_mapset, false);
}

}  // extern "C"
