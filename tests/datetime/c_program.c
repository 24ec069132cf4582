/* A C11 caller of the date/time library: gives an increment the type of a
 * date/time, checks it, and reads the last error of a refused one. */
#include <datetime.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    struct DateTime when, step;
    int mode = 0, from = 0, to = 0, extra = 0;

    if (datetime_set_type(&when, DATETIME_ABSOLUTE, DATETIME_YEAR, DATETIME_SECOND, 2) != 0)
        return 1;
    if (datetime_get_increment_type(&when, &mode, &from, &to, &extra) != 0 ||
        mode != DATETIME_RELATIVE || from != DATETIME_DAY || to != DATETIME_SECOND || extra != 2)
        return 2;
    if (datetime_set_increment_type(&when, &step) != 0 || !datetime_is_valid_increment(&when, &step))
        return 3;
    if (datetime_set_type(&step, DATETIME_RELATIVE, DATETIME_MONTH, DATETIME_MONTH, 0) != 0)
        return 4;
    if (datetime_check_increment(&when, &step) != -4 || datetime_error_code() != -4 ||
        strcmp(datetime_error_msg(), "illegal datetime increment interval") != 0)
        return 5;
    puts("ok");
    return 0;
}
