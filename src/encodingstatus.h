#ifndef ENCODINGSTATUS_H
#define ENCODINGSTATUS_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QMenu;

// The status bar's encoding label. Where the encoding a file is read in
// is a guess, the label's name ends in "?" (the document's label says so),
// its tool tip names the other readings, and a click on it offers them in
// a menu: one entry reads the file again in that encoding.
class EncodingStatus : public QObject
{
    Q_OBJECT

public:
    EncodingStatus(QLabel *label, QObject *parent = nullptr);

    // Shows a document's encoding label and the other encodings its file
    // may be in (none where the encoding is no guess).
    void show(const QString &text, const QList<QByteArray> &others);
    void clear();

    // The tool tip for these other encodings; empty without any.
    static QString toolTipFor(const QList<QByteArray> &others);

signals:
    // An entry of the menu: read the active document again in `codec`.
    void chosen(const QByteArray &codec);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *label;
    QMenu *menu;
    QList<QByteArray> others;
};

#endif
