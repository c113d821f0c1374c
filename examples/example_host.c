#include <stdio.h>

#include "x12bridge.h"

int main(void) {
    int32_t version = 0;
    get_app_version(&version);
    printf("x12bridge %d\n", (int)version);
    return 0;
}
