#include "linefeeds.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace LineFeeds {

qint64 count(const char *data, qint64 size)
{
    qint64 count = 0;
    qint64 i = 0;
#ifdef __SSE2__
    const __m128i nl = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        count += __builtin_popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, nl))));
    }
#endif
    return count + std::count(data + i, data + size, '\n');
}

} // namespace LineFeeds
