#include <stdio.h>
#include <string.h>

#include "x12bridge.h"

int main(void) {
    int32_t version = 0;
    char* text;
    int ok;
    if (get_app_version(&version) != X12B_OK || version != 110) return 1;
    text = get_error(X12B_NULL_INPUT);
    ok = text != NULL && strlen(text) > 0;
    free_error(text);
    if (!ok) return 2;
    if (parse(NULL, 0, X12B_MODE_PARSE, NULL, 0, NULL, 0, NULL, NULL) != X12B_NULL_INPUT) return 3;
    puts("host linked");
    return 0;
}
