// CharDec: the code of a letter A to Z or a to z, looked up in the letter
// tables, else 0; the result is returned and also stored through result.
#include "dirassist.h"

int16_t CharDec(char c, int16_t* result) {
    int16_t code = 0;
    for (int i = 0; i < 26; ++i) {
        if (c == alpha_upper[i]) {
            code = dec_upper[i];
            break;
        }
        if (c == alpha_lower[i]) {
            code = dec_lower[i];
            break;
        }
    }
    if (result) *result = code;
    return code;
}
