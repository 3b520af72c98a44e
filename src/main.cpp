#include "pc/pc.h"

int main() {
    pc::boot();
    return 0;
}
