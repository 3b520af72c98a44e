// ToUpCase: the lower-case letters a to z of a zero-terminated text become
// upper case, in place; every other byte stays as it is.
#include "dirassist.h"

void ToUpCase(char* text) {
    for (; *text; ++text) {
        if (*text == ' ') continue;
        for (int i = 0; i < 26; ++i)
            if (*text == alpha_lower[i]) {
                *text = alpha_upper[i];
                break;
            }
    }
}
