#ifndef LINEFEEDS_H
#define LINEFEEDS_H

#include <QtGlobal>

namespace LineFeeds {

// How many '\n' bytes `size` bytes at `data` hold, 16 bytes at a time
// where the processor can.
qint64 count(const char *data, qint64 size);

} // namespace LineFeeds

#endif
