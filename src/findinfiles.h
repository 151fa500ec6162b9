#ifndef FINDINFILES_H
#define FINDINFILES_H

#include "textsearch.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>

class QThread;

// "在文件中查找": a term looked for in every file under a folder, on a
// thread of its own. Files are read as bytes and decoded line by line as
// UTF-8; a line that is not valid UTF-8 is read as Latin-1, so that every
// byte stays one character and nothing is lost. A file with a NUL in its
// first 8 KiB is binary and passed over, as are the folders of version
// control (.git, .svn, .hg, ...) and node_modules; links are not followed
// (as grep -r does not), so that no tree is searched twice or forever.
// Results come in batches, at most about every 50 ms.
class FindInFiles : public QObject
{
    Q_OBJECT

public:
    // A line that holds a match.
    struct Match
    {
        int line = 0;   // from 1
        int column = 0; // where the first match of the line starts, in UTF-16 units of the line
        int length = 0;
        // What the results show of the line: its leading blanks dropped and
        // a long line cut to the part around the match, which starts at
        // `textStart` in it.
        QString text;
        int textStart = 0;
    };
    struct FileMatches
    {
        QString path; // absolute
        QVector<Match> matches;
    };
    struct Request
    {
        QString folder;
        QStringList patterns; // file name patterns; empty: every file
        TextSearch::Query query;
        // The lines handed on in batches at most; the rest are only counted.
        int listLimit = 10000;
    };
    struct Summary
    {
        int filesSearched = 0;
        int filesWithMatches = 0;
        qint64 lines = 0;    // lines that hold a match
        int listed = 0;      // of them handed on
        int binarySkipped = 0;
        int unreadable = 0;
        qint64 milliseconds = 0;
        bool stopped = false;
    };

    explicit FindInFiles(QObject *parent = nullptr);
    ~FindInFiles() override;

    // Starts a search; one still going is stopped first, and nothing more
    // of it arrives.
    void start(const Request &request);
    // Stops the search; `finished` follows, with `stopped` set.
    void stop();
    bool isRunning() const;

    // The matching itself, without files or threads.

    // Whether these are the bytes of a binary file: a NUL in the first 8 KiB.
    static bool isBinary(const QByteArray &bytes);
    // The lines of `size` bytes at `data` (whole lines; the last may lack its
    // line feed) that hold a match of `query`, numbered from `firstLine`; a
    // "\r" before a line feed is not part of the line. `*lineCount`, when
    // given, gets the number of lines.
    static QVector<Match> matchLines(const char *data, int size, const TextSearch::Query &query, int firstLine = 1,
                                     int *lineCount = nullptr);
    static QVector<Match> matchBuffer(const QByteArray &bytes, const TextSearch::Query &query)
    {
        return matchLines(bytes.constData(), bytes.size(), query);
    }
    // A line's bytes as text: UTF-8 where they are valid, else Latin-1.
    static QString decodeLine(const char *data, int size);
    // The part of `line` the results show for a match at [start, start + length).
    static Match excerpt(const QString &line, int start, int length);
    // A folder that is never searched: version control's, node_modules.
    static bool skipsFolder(const QString &name);
    // "*.c;*.h" (also parted by commas or blanks) as a list of patterns.
    static QStringList parsePatterns(const QString &text);
    // Whether a file name matches one of the patterns (case counts); every
    // name does when there are none.
    static bool nameMatches(const QString &name, const QStringList &patterns);

signals:
    void found(const QVector<FindInFiles::FileMatches> &batch);
    void finished(const FindInFiles::Summary &summary);

private:
    struct Shared;
    // The searches' threads: the current one, and those told to stop that
    // have not ended yet.
    QList<QThread *> threads;
    std::shared_ptr<Shared> shared;
    // Which search the batches on their way belong to.
    int generation = 0;
    bool running = false;
};

Q_DECLARE_METATYPE(FindInFiles::Summary)

#endif
