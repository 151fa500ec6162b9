// The find options on a 20 MB C++ document in a shown main window with the
// find dialog open, for a plain term, a whole word and a regular expression:
// - the first F3 after the term changed, which counts every match for
//   "第 N 个，共 M 个" (target: at most 500 ms); for a word only on the last
//   line, it also searches through the whole text;
// - a further F3, which only searches on (target: at most 50 ms);
// - marking the view's matches after a jump to the end (target: at most
//   50 ms).
// Run: bench_find [rounds [case]]
#include "benchsupport.h"
#include "dialogfind.h"
#include "findmarks.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "ui_dialogfind.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    // A word on the last two lines only: a search from the start goes through
    // the whole text.
    const QString big = BenchSupport::cppSample(20 * 1024 * 1024) + QStringLiteral("\nvarnLastLine\nvarnLastLine\n");

    struct Case {
        const char *name;
        const char *term;
        bool wholeWords;
        bool regularExpression;
    };
    const Case cases[] = {
        {"plain", "value", false, false},
        {"plain_whole_document", "tick(", false, false},
        {"last_line_word", "varnLastLine", false, false},
        {"whole_word", "value", true, false},
        {"regex", "m_\\w+", false, true},
    };
    bool ok = true;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    for (const Case &c : cases) {
        if (!only.isEmpty() && only != c.name)
            continue;
        QVector<double> firstMs, nextMs, marksMs;
        QString status;
        for (int round = 0; round < rounds; ++round) {
            MainWindow w;
            w.resize(1000, 700);
            w.show();
            w.ui->action_new->trigger();
            auto *child = qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
            child->setPlainText(big);
            child->moveCursor(QTextCursor::Start);
            auto *dialog = w.findChild<DialogFind *>();
            dialog->ui->checkBox_wholeWords->setChecked(c.wholeWords);
            dialog->ui->checkBox_regularExpression->setChecked(c.regularExpression);
            w.ui->action_find->trigger();
            dialog->ui->lineEdit_find->setText(QString::fromLatin1(c.term));
            QApplication::processEvents();

            QElapsedTimer timer;
            timer.start();
            w.ui->action_findNext->trigger();
            firstMs.append(timer.nsecsElapsed() / 1e6);
            timer.restart();
            w.ui->action_findNext->trigger();
            nextMs.append(timer.nsecsElapsed() / 1e6);
            status = w.statusBar()->findChildren<QLabel *>().value(0)->text();

            auto *marks = w.findChild<FindMarks *>();
            child->verticalScrollBar()->setValue(child->verticalScrollBar()->maximum());
            timer.restart();
            marks->updateNow();
            marksMs.append(timer.nsecsElapsed() / 1e6);
            if (child->extraSelections().isEmpty()) {
                std::fprintf(stderr, "%s: no marks at the end\n", c.name);
                ok = false;
            }
        }
        const double first = BenchSupport::median(firstMs);
        const double next = BenchSupport::median(nextMs);
        const double marks = BenchSupport::median(marksMs);
        std::printf("%s: first_f3_ms=%.1f (target 500) next_f3_ms=%.1f (target 50) marks_ms=%.1f (target 50) status=%s\n",
                    c.name, first, next, marks, status.toUtf8().constData());
        ok = ok && first <= 500 && next <= 50 && marks <= 50;
    }
    return ok ? 0 : 1;
}
