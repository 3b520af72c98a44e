// DosChk: the index (0 to 7) of a character in dos_char, the characters that
// have a meaning in DOS paths, else -1; returned and stored through result.
#include "dirassist.h"

int16_t DosChk(char c, int16_t* result) {
    int16_t index = -1;
    for (int16_t i = 0; i < 8; ++i) {
        if (c == dos_char[i]) {
            index = i;
            break;
        }
    }
    if (result) *result = index;
    return index;
}
