// Saving a 20 MB document after a one-character edit, as Ctrl+S does in a
// shown main window, for a file with "\n" line ends and one with "\r\n"
// (the line ends written back as read): the time until the command returns
// with the file complete on disk (target: at most 130 ms, Geany's whole
// save); apart from it its steps (the document encoded from its own pieces,
// and written safely to a file of its own), beside the way before (the
// text copied out of the document whole, then encoded), and the part the
// sync to disk takes (the same bytes written plainly, with and without
// fsync).
// Run: bench_save [rounds [FILE]]   (without FILE: 20 MB of generated C++)
#include "benchsupport.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "safewrite.h"
#include "textfile.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

using BenchSupport::ms;
using BenchSupport::rssMb;

// Writing `bytes` to a new file, synced or not: what the sync adds.
double writeMs(const QString &path, const QByteArray &bytes, bool sync)
{
    QElapsedTimer t;
    t.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    if (sync)
        ::fsync(fd);
    ::close(fd);
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QByteArray source;
    if (argc > 2) {
        QFile in(QString::fromLocal8Bit(argv[2]));
        in.open(QIODevice::ReadOnly);
        source = in.readAll();
    } else {
        source = BenchSupport::cppSample(20 * 1024 * 1024).toUtf8();
    }
    struct Case {
        const char *name;
        bool crlf;
    };
    const Case cases[] = {{"lf", false}, {"crlf", true}};
    bool ok = true;
    for (const Case &c : cases) {
        QByteArray bytes = source;
        if (c.crlf)
            bytes.replace("\n", "\r\n");
        const QString file = home.filePath(QStringLiteral("save-%1.cpp").arg(QLatin1String(c.name)));
        TestSupport::writeFile(file, bytes);

        MainWindow w;
        w.resize(1000, 700);
        w.show();
        QApplication::processEvents();
        TestSupport::dropFile(w, file);
        auto *child = qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
        while (child->isLoading())
            QApplication::processEvents();
        QApplication::processEvents();

        QVector<double> saveMs, documentMs, rawMs, encodeMs, safeMs, plainMs, syncedMs;
        for (int round = 0; round < rounds; ++round) {
            child->moveCursor(QTextCursor::Start);
            child->insertPlainText(QStringLiteral("x"));
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            w.ui->action_save->trigger();
            saveMs.append(ms(t));
            QApplication::processEvents();
            const QByteArray expected = QByteArray(round + 1, 'x') + bytes;
            if (TestSupport::readFile(file) != expected || child->isWindowModified()) {
                std::fprintf(stderr, "%s: the file on disk is not the document\n", c.name);
                ok = false;
            }
            const QString scratch = home.filePath(QStringLiteral("scratch"));
            TextFile::Format format;
            format.lineEnding = c.crlf ? TextFile::LineEnding::CRLF : TextFile::LineEnding::LF;
            bool lossless = false;
            t.restart();
            const QByteArray fromDocument = TextFile::encodeDocument(*child->document(), format, &lossless);
            documentMs.append(ms(t));
            if (fromDocument != expected || !lossless) {
                std::fprintf(stderr, "%s: the document encoded is not the file\n", c.name);
                ok = false;
            }
            t.restart();
            QString raw = child->document()->toRawText();
            rawMs.append(ms(t));
            t.restart();
            const QByteArray encoded = TextFile::encodeRawText(std::move(raw), format, &lossless);
            encodeMs.append(ms(t));
            if (encoded != expected || !lossless) {
                std::fprintf(stderr, "%s: the encoded text is not the file\n", c.name);
                ok = false;
            }
            t.restart();
            SafeWrite::write(scratch, encoded);
            safeMs.append(ms(t));
            plainMs.append(writeMs(scratch, expected, false));
            syncedMs.append(writeMs(scratch, expected, true));
        }
        const double save = BenchSupport::median(saveMs);
        const double plain = BenchSupport::median(plainMs);
        const double synced = BenchSupport::median(syncedMs);
        std::printf("%s: mb=%.1f save_ms=%.1f (target 130) document_encode_ms=%.1f (before: raw_text_ms=%.1f "
                    "encode_ms=%.1f) safe_write_ms=%.1f bare_write_ms=%.1f bare_write_fsync_ms=%.1f fsync_part_ms=%.1f\n",
                    c.name, bytes.size() / 1048576.0, save, BenchSupport::median(documentMs),
                    BenchSupport::median(rawMs), BenchSupport::median(encodeMs),
                    BenchSupport::median(safeMs), plain, synced, synced - plain);
        ok = ok && save <= 130;
    }
    return ok ? 0 : 1;
}
