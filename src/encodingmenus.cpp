/*
 * Builds three menus that read a document again in another encoding, or set the encoding and line
 * ending its saves use. The builders keep only the callable that yields the document and ask it
 * when an entry is chosen or a save menu is about to open, so nothing here holds a document
 * between uses. The two save menus work out which entries are enabled and checked from the
 * document's save format at each opening.
 */
#include "encodingmenus.h"

#include "mdichild.h"
#include "textfile.h"

#include <QActionGroup>
#include <QMenu>
#include <QSet>
#include <QTextCodec>

namespace EncodingMenus {

// "重新以编码打开": the encodings the editor reads, by script, for the
// document `target` gives when an entry is chosen.
QMenu *reopenMenu(QWidget *parent, Target target, std::function<void(MdiChild *)> reopened)
{
    auto *menu = new QMenu(QStringLiteral("重新以编码打开"), parent);
    for (const TextFile::EncodingGroup &group : TextFile::offeredEncodings()) {
        QMenu *groupMenu = menu->addMenu(group.title);
        for (const QByteArray &name : group.codecs) {
            // The captures are copies because the slot runs long after this loop and its
            // references are gone.
            groupMenu->addAction(QString::fromLatin1(name), menu, [target, reopened, name] {
                MdiChild *child = target();
                if (!child)
                    return;
                child->reopenWith(name);
                // Called after the read, so the callback meets the document as reopenWith() left
                // it; it is not tested, so it must hold a callable.
                reopened(child);
            });
        }
    }
    return menu;
}

} // namespace EncodingMenus

namespace {

struct SaveEncoding
{
    QString label;
    QByteArray codec;
    bool byteOrderMark;
};

// Compares the codecs Qt finds, not the spelling, so two aliases of one codec match. A name
// without a codec matches nothing, not even itself.
bool sameCodec(const QByteArray &a, const QByteArray &b)
{
    QTextCodec *codec = QTextCodec::codecForName(a);
    return codec && codec == QTextCodec::codecForName(b);
}

} // namespace

namespace EncodingMenus {

// "保存编码": what the document `target` gives writes from now on. The
// usual ones stand first, every other encoding the editor reads under
// "其他", by script; the document's own is checked.
QMenu *saveEncodingMenu(QWidget *parent, Target target)
{
    auto *menu = new QMenu(QStringLiteral("保存编码"), parent);
    QList<SaveEncoding> first = {
        {QStringLiteral("UTF-8"), "UTF-8", false},
        {QStringLiteral("UTF-8（带 BOM）"), "UTF-8", true},
        {QStringLiteral("UTF-16LE（带 BOM）"), "UTF-16LE", true},
        {QStringLiteral("UTF-16BE（带 BOM）"), "UTF-16BE", true},
        {QStringLiteral("GB18030"), "GB18030", false},
        {QStringLiteral("Big5"), "Big5", false},
        {QStringLiteral("Shift_JIS"), "Shift_JIS", false},
        {QStringLiteral("EUC-KR"), "EUC-KR", false},
        {QStringLiteral("ISO-8859-1"), "ISO-8859-1", false},
    };
    auto *group = new QActionGroup(menu);
    QList<QPair<QAction *, SaveEncoding>> entries;
    // Taking entries by reference is sound only because add is not used after this function
    // returns; the slot inside, which lives on, copies what it needs.
    auto add = [menu, target, group, &entries](QMenu *into, const SaveEncoding &encoding) {
        QAction *action = into->addAction(encoding.label, menu, [target, encoding] {
            if (MdiChild *child = target())
                child->setSaveEncoding(encoding.codec, encoding.byteOrderMark);
        });
        action->setCheckable(true);
        // The group is exclusive by default, so entries in the submenus and the top level share
        // one check mark.
        group->addAction(action);
        entries.append({action, encoding});
    };
    for (const SaveEncoding &encoding : first)
        add(menu, encoding);
    QMenu *others = menu->addMenu(QStringLiteral("其他"));
    // Looked up once: every document has this menu, and a look-up by name
    // is slow.
    QSet<QTextCodec *> listedCodecs;
    for (const SaveEncoding &encoding : first)
        listedCodecs.insert(QTextCodec::codecForName(encoding.codec));
    // A name Qt has no codec for puts a null in the set; left there, it would make the loop below
    // skip each other name without a codec as already listed.
    listedCodecs.remove(nullptr);
    for (const TextFile::EncodingGroup &encodings : TextFile::offeredEncodings()) {
        QMenu *groupMenu = nullptr;
        for (const QByteArray &name : encodings.codecs) {
            if (listedCodecs.contains(QTextCodec::codecForName(name)))
                continue;
            // Created at the first encoding not listed above, so a script whose encodings all
            // stand there gets no empty submenu.
            if (!groupMenu)
                groupMenu = others->addMenu(encodings.title);
            add(groupMenu, {QString::fromLatin1(name), name, false});
        }
    }
    // Copies entries, so it must be connected after the last add().
    QObject::connect(menu, &QMenu::aboutToShow, menu, [target, entries] {
        MdiChild *child = target();
        const TextFile::Format format = child ? child->saveFormat() : TextFile::Format();
        for (const auto &entry : entries) {
            entry.first->setEnabled(child);
            // Codec and mark must both agree: a UTF-8 document with a mark checks the second
            // entry, not the first.
            entry.first->setChecked(child && sameCodec(entry.second.codec, format.codec)
                                    && entry.second.byteOrderMark == format.byteOrderMark);
        }
    });
    return menu;
}

// "换行符": the line ending the document's saves write.
QMenu *lineEndingMenu(QWidget *parent, Target target)
{
    auto *menu = new QMenu(QStringLiteral("换行符"), parent);
    auto *group = new QActionGroup(menu);
    const QList<QPair<QString, TextFile::LineEnding>> endings = {
        {QStringLiteral("LF（Unix、Linux）"), TextFile::LineEnding::LF},
        {QStringLiteral("CRLF（Windows）"), TextFile::LineEnding::CRLF},
        {QStringLiteral("CR（旧版 Mac）"), TextFile::LineEnding::CR},
    };
    for (const auto &ending : endings) {
        QAction *action = menu->addAction(ending.first, menu, [target, ending] {
            if (MdiChild *child = target())
                child->setLineEnding(ending.second);
        });
        action->setCheckable(true);
        group->addAction(action);
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [target, group, endings] {
        MdiChild *child = target();
        const QList<QAction *> actions = group->actions();
        for (int i = 0; i < actions.size(); ++i) {
            actions.at(i)->setEnabled(child);
            // Pairs by index, so actions must join the group in the order of endings: for a CRLF
            // document, i = 1 is checked.
            actions.at(i)->setChecked(child && child->saveFormat().lineEnding == endings.at(i).second);
        }
    });
    return menu;
}

} // namespace EncodingMenus
