// StrBlank: positions first to last of a field become blanks, and a zero byte
// goes right after them (at first when first > last).
#include "dirassist.h"

void StrBlank(char* field, int16_t first, int16_t last) {
    int16_t p = first;
    for (; p <= last; ++p) field[p - 1] = ' ';
    field[(first <= last ? last + 1 : first) - 1] = 0;
}
