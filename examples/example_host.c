/* A host that registers the bundled map configuration, parses the bundled 850 purchase order in
 * mode 1 and prints the parsed-data JSON. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "x12bridge.h"

/* Appends text to out as the body of a JSON string. */
static size_t AppendJsonText(char* out, size_t at, size_t capacity, const char* text) {
    for (; *text != '\0' && at + 2 < capacity; ++text) {
        if (*text == '"' || *text == '\\') out[at++] = '\\';
        out[at++] = *text;
    }
    out[at] = '\0';
    return at;
}

static char* ReadFile(const char* path, long* size) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    fseek(file, 0, SEEK_END);
    *size = ftell(file);
    fseek(file, 0, SEEK_SET);
    char* data = malloc((size_t)*size + 1);
    if (data != NULL && fread(data, 1, (size_t)*size, file) != (size_t)*size) {
        free(data);
        data = NULL;
    }
    fclose(file);
    return data;
}

static int Fail(const char* what, int32_t code) {
    char* text = get_error(code);
    fprintf(stderr, "%s answered %d: %s\n", what, (int)code, text ? text : "");
    free_error(text);
    return 1;
}

int main(void) {
    int32_t version = 0;
    get_app_version(&version);
    printf("x12bridge %d\n", (int)version);

    /* The map configuration names the map file by transaction set and version. */
    char config[4096];
    size_t at = (size_t)snprintf(config, sizeof config,
                                 "{\"default\":\"\",\"maps\":{\"850:004010\":{\"type\":1,"
                                 "\"name\":\"850_004010.json\",\"location\":\"");
    at = AppendJsonText(config, at, sizeof config, X12B_EXAMPLE_DIR "/data");
    snprintf(config + at, sizeof config - at, "\"}}}");
    int32_t code = set_map((const uint8_t*)config, (int32_t)strlen(config));
    if (code != 0) return Fail("set_map", code);

    long size = 0;
    char* input = ReadFile(X12B_EXAMPLE_DIR "/data/850_purchase_order.x12", &size);
    if (input == NULL) {
        fprintf(stderr, "cannot read the sample interchange\n");
        return 1;
    }

    /* The first call reports the size; the second fills a buffer of that size. */
    int32_t total = 0;
    int32_t jsonSize = 0;
    code = parse((const uint8_t*)input, (int32_t)size, 1, NULL, 0, NULL, 0, &total, &jsonSize);
    uint8_t* output = NULL;
    if (code == 1) {
        output = malloc((size_t)total + 1);
        code = parse((const uint8_t*)input, (int32_t)size, 1, NULL, 0, output, total, &total,
                     &jsonSize);
    }
    free(input);
    if (code != 0) {
        free(output);
        return Fail("parse", code);
    }
    output[total] = '\0';
    printf("%s\n", (const char*)output);
    free(output);
    clear_cache();
    return 0;
}
