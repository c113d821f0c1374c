/* A host that registers a map configuration, parses an interchange and prints the parsed-data
 * JSON; in modes 2 and 3 also the validation-result JSON, and in mode 3 the acknowledgment text.
 *
 *   example_host [interchange [map-configuration [mode]]]
 *
 * Without arguments it parses the bundled 850 purchase order in mode 1 with the bundled map. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "x12bridge.h"

#ifndef X12B_EXAMPLE_DIR
#define X12B_EXAMPLE_DIR "examples"
#endif

/* Appends text to out as the body of a JSON string. */
static size_t AppendJsonText(char* out, size_t at, size_t capacity, const char* text) {
    for (; *text != '\0' && at + 2 < capacity; ++text) {
        if (*text == '"' || *text == '\\') out[at++] = '\\';
        out[at++] = *text;
    }
    out[at] = '\0';
    return at;
}

/* The whole file, zero-terminated; NULL when it cannot be read or does not fit a 32-bit length. */
static char* ReadFile(const char* path, int32_t* size) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    char* data = NULL;
    long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    if (length >= 0 && length < INT32_MAX && fseek(file, 0, SEEK_SET) == 0) {
        data = malloc((size_t)length + 1);
        if (data != NULL && fread(data, 1, (size_t)length, file) != (size_t)length) {
            free(data);
            data = NULL;
        }
    }
    fclose(file);
    if (data == NULL) return NULL;
    data[length] = '\0';
    *size = (int32_t)length;
    return data;
}

static int Fail(const char* what, int32_t code) {
    char* text = get_error(code);
    fprintf(stderr, "%s answered %d: %s\n", what, (int)code, text ? text : "");
    free_error(text);
    return 1;
}

static int RegisterMaps(const char* configPath) {
    int32_t code;
    if (configPath != NULL) {
        int32_t size = 0;
        char* config = ReadFile(configPath, &size);
        if (config == NULL) {
            fprintf(stderr, "cannot read the map configuration %s\n", configPath);
            return 1;
        }
        code = set_map((const uint8_t*)config, size);
        free(config);
    } else {
        /* The bundled configuration names the map file by transaction set and version. */
        char config[4096];
        size_t at = (size_t)snprintf(config, sizeof config,
                                     "{\"default\":\"\",\"maps\":{\"850:004010\":{\"type\":1,"
                                     "\"name\":\"850_004010.json\",\"location\":\"");
        at = AppendJsonText(config, at, sizeof config, X12B_EXAMPLE_DIR "/data");
        snprintf(config + at, sizeof config - at, "\"}}}");
        code = set_map((const uint8_t*)config, (int32_t)strlen(config));
    }
    return code == 0 ? 0 : Fail("set_map", code);
}

static void PutUtf8(unsigned long point) {
    if (point < 0x80) {
        putchar((int)point);
    } else if (point < 0x800) {
        putchar((int)(0xC0 | (point >> 6)));
        putchar((int)(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        putchar((int)(0xE0 | (point >> 12)));
        putchar((int)(0x80 | ((point >> 6) & 0x3F)));
        putchar((int)(0x80 | (point & 0x3F)));
    } else {
        putchar((int)(0xF0 | (point >> 18)));
        putchar((int)(0x80 | ((point >> 12) & 0x3F)));
        putchar((int)(0x80 | ((point >> 6) & 0x3F)));
        putchar((int)(0x80 | (point & 0x3F)));
    }
}

static unsigned long Hex4(const char* text) {
    char digits[5];
    memcpy(digits, text, 4);
    digits[4] = '\0';
    return strtoul(digits, NULL, 16);
}

/* Prints the acknowledgment text held in the validation-result JSON. Its "ack" member is the only
 * one of that name, and an unescaped quote cannot stand inside a JSON string, so the first match
 * is the member itself. */
static void PrintAck(const char* validation, const char* end) {
    const char* at = strstr(validation, "\"ack\":\"");
    if (at == NULL || at >= end) return;
    for (at += 7; at < end && *at != '"'; ++at) {
        if (*at != '\\') {
            putchar(*at);
            continue;
        }
        switch (*++at) {
            case 'b':
                putchar('\b');
                break;
            case 'f':
                putchar('\f');
                break;
            case 'n':
                putchar('\n');
                break;
            case 'r':
                putchar('\r');
                break;
            case 't':
                putchar('\t');
                break;
            case 'u': {
                unsigned long point = Hex4(at + 1);
                at += 4;
                if (point >= 0xD800 && point < 0xDC00 && at[1] == '\\' && at[2] == 'u') {
                    point = 0x10000 + ((point - 0xD800) << 10) + (Hex4(at + 3) - 0xDC00);
                    at += 6;
                }
                PutUtf8(point);
                break;
            }
            default:
                putchar(*at);
                break;
        }
    }
    putchar('\n');
}

int main(int argc, char** argv) {
    const char* inputPath = argc > 1 ? argv[1] : X12B_EXAMPLE_DIR "/data/850_purchase_order.x12";
    const char* configPath = argc > 2 ? argv[2] : NULL;
    const char* modeText = argc > 3 ? argv[3] : "1";
    const int32_t mode = modeText[0] - '0';
    if (argc > 4 || mode < X12B_MODE_PARSE || mode > X12B_MODE_ACKNOWLEDGE || modeText[1] != '\0') {
        fprintf(stderr, "usage: %s [interchange [map-configuration [mode 1, 2 or 3]]]\n", argv[0]);
        return 2;
    }
    int32_t version = 0;
    get_app_version(&version);
    fprintf(stderr, "x12bridge %d\n", (int)version);

    if (RegisterMaps(configPath) != 0) return 1;
    int32_t size = 0;
    char* input = ReadFile(inputPath, &size);
    if (input == NULL) {
        fprintf(stderr, "cannot read the interchange %s\n", inputPath);
        return 1;
    }

    /* The first call reports the size; the second fills a buffer of that size. */
    int32_t total = 0;
    int32_t jsonSize = 0;
    int32_t code = parse((const uint8_t*)input, size, mode, NULL, 0, NULL, 0, &total, &jsonSize);
    uint8_t* output = NULL;
    if (code == X12B_BUFFER_TOO_SMALL) {
        output = malloc((size_t)total + 1);
        code = output == NULL ? X12B_UNEXPECTED_ERROR
                              : parse((const uint8_t*)input, size, mode, NULL, 0, output, total,
                                      &total, &jsonSize);
    }
    free(input);
    if (code != X12B_OK) {
        free(output);
        return Fail("parse", code);
    }
    output[total] = '\0';
    const char* text = (const char*)output;
    /* In mode 1 the whole output is parsed-data JSON; otherwise the validation result follows. */
    const int32_t jsonEnd = mode == X12B_MODE_PARSE ? total : jsonSize;
    printf("%.*s\n", (int)jsonEnd, text);
    if (mode != X12B_MODE_PARSE) printf("%s\n", text + jsonEnd);
    if (mode == X12B_MODE_ACKNOWLEDGE) {
        putchar('\n');
        PrintAck(text + jsonEnd, text + total);
    }
    free(output);
    clear_cache();
    return 0;
}
