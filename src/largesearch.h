#ifndef LARGESEARCH_H
#define LARGESEARCH_H

#include "largeencoding.h"
#include "textsearch.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <vector>

// Find and replace over a text too big for memory, read block by block:
// meant to run on a thread. A plain term is looked for in the bytes
// themselves (Boyer-Moore-Horspool; ASCII case folded where case does not
// count); whole words, regular expressions and terms that need Unicode case
// folding go line by line through TextSearch::Query, each line decoded. A
// line longer than `window` is searched in windows of that size: a match
// across the edge of two windows of one such line is not found.
namespace LargeSearch {

constexpr qint64 block = qint64(4) << 20;
constexpr qint64 window = qint64(64) << 10;

struct Task
{
    // Reads the text's bytes (any thread): the count read.
    std::function<qint64(qint64 offset, char *buffer, qint64 length)> read;
    qint64 size = 0;
    TextSearch::Query query;
    LargeEncoding::Choice encoding;
    char breakByte = '\n';
    const std::atomic<bool> *cancelled = nullptr;
    std::function<void(int percent)> progress;
};

struct Match
{
    qint64 offset = -1;
    qint64 length = 0;
    // What replaces it (replaceAll only).
    QByteArray replacement;
};

// Whether the query is looked for in the bytes (not line by line).
bool searchesBytes(const TextSearch::Query &query);

// The first match starting at or after `from`; searching backward, the last
// one starting before `from`. offset -1 when none (or cancelled).
Match find(const Task &task, qint64 from, bool backward);

// Every match with the term's own case, each with its replacement, in order.
std::vector<Match> replacements(const Task &task, const QString &replacement);

} // namespace LargeSearch

#endif
