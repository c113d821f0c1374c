#include "model/segment_masks.h"

#include <immintrin.h>

namespace x12 {

namespace {

uint64_t Bits16(__m128i x) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(x)));
}

__m128i Is(__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); }

__m128i EscapeBytes16(__m128i x) {
    // As signed bytes, the control characters and every byte from 0x80 are below 0x20.
    __m128i any = _mm_cmplt_epi8(x, _mm_set1_epi8(0x20));
    any = _mm_or_si128(any, _mm_or_si128(Is(x, '"'), Is(x, '&')));
    any = _mm_or_si128(any, _mm_or_si128(Is(x, '\''), Is(x, '+')));
    any = _mm_or_si128(any, _mm_or_si128(Is(x, '<'), Is(x, '>')));
    any = _mm_or_si128(any, _mm_or_si128(Is(x, '\\'), Is(x, '`')));
    return _mm_or_si128(any, Is(x, 0x7F));
}

// One bit per class of byte, looked up by each nibble: a byte needs escaping when the classes of
// its two nibbles share a bit. Bit 0: high nibble 0, 1 or 8 to F (control characters and
// multi-byte characters); the others pick the printable ones, " & ' + in 0x2_, < > in 0x3_,
// backslash in 0x5_, the grave accent in 0x6_ and DEL in 0x7_.
constexpr char kLowClasses[16] = {0x11, 0x01, 0x03, 0x01, 0x01, 0x01, 0x03, 0x03,
                                  0x01, 0x01, 0x01, 0x03, 0x0D, 0x01, 0x05, 0x21};
constexpr char kHighClasses[16] = {0x01, 0x01, 0x02, 0x04, 0x00, 0x08, 0x10, 0x20,
                                   0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};

[[gnu::target("avx2")]] __m256i Lookup(const char (&table)[16]) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

[[gnu::target("avx2")]] uint64_t Bits32(__m256i x) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(x)));
}

}  // namespace

SegmentScanner::SegmentScanner(char element, char component, char terminator)
    : _element(element),
      _component(component),
      _terminator(terminator),
      _wide(__builtin_cpu_supports("avx2")) {}

SegmentMasks SegmentScanner::ScanNarrow(const char* p) const {
    SegmentMasks masks;
    const __m128i element = _mm_set1_epi8(_element);
    const __m128i component = _mm_set1_epi8(_component);
    const __m128i terminator = _mm_set1_epi8(_terminator);
    for (unsigned block = 0; block < kWidth / 16; ++block) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * block));
        const unsigned shift = 16 * block;
        masks.Elements |= Bits16(_mm_cmpeq_epi8(x, element)) << shift;
        masks.Components |= Bits16(_mm_cmpeq_epi8(x, component)) << shift;
        masks.Terminators |= Bits16(_mm_cmpeq_epi8(x, terminator)) << shift;
        masks.Escapes |= Bits16(EscapeBytes16(x)) << shift;
    }
    return masks;
}

[[gnu::target("avx2")]] SegmentMasks SegmentScanner::ScanWide(const char* p) const {
    SegmentMasks masks;
    const __m256i element = _mm256_set1_epi8(_element);
    const __m256i component = _mm256_set1_epi8(_component);
    const __m256i terminator = _mm256_set1_epi8(_terminator);
    const __m256i low = Lookup(kLowClasses);
    const __m256i high = Lookup(kHighClasses);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    for (unsigned block = 0; block < kWidth / 32; ++block) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * block));
        const unsigned shift = 32 * block;
        masks.Elements |= Bits32(_mm256_cmpeq_epi8(x, element)) << shift;
        masks.Components |= Bits32(_mm256_cmpeq_epi8(x, component)) << shift;
        masks.Terminators |= Bits32(_mm256_cmpeq_epi8(x, terminator)) << shift;
        const __m256i classes = _mm256_and_si256(
            _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
        const __m256i plain = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
        masks.Escapes |= (~Bits32(plain) & 0xFFFFFFFF) << shift;
    }
    return masks;
}

}  // namespace x12
