/*
 * Shows an encoding on a label and, while other candidates are stored, offers them in a menu on a
 * left click. The tool tip, cursor and menu all follow the list last given to show(). Choosing an
 * entry only emits a signal; the reading is left to its receiver.
 */
#include "encodingstatus.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>

EncodingStatus::EncodingStatus(QLabel *label, QObject *parent)
    : QObject(parent)
    , label(label)
    , menu(new QMenu(label))
{
    menu->setObjectName(QStringLiteral("menu_encodingGuesses"));
    label->installEventFilter(this);
}

void EncodingStatus::show(const QString &text, const QList<QByteArray> &otherEncodings)
{
    others = otherEncodings;
    label->setText(text);
    label->setToolTip(toolTipFor(others));
    label->setCursor(others.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void EncodingStatus::clear()
{
    show(QString(), {});
}

QString EncodingStatus::toolTipFor(const QList<QByteArray> &others)
{
    if (others.isEmpty())
        return QString();
    QStringList names;
    for (const QByteArray &codec : others)
        names << QString::fromLatin1(codec).toUpper();
    return QStringLiteral("编码是猜测的，也可能是：%1\n单击这里以其中一种编码重新打开").arg(names.join(QStringLiteral("、")));
}

bool EncodingStatus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label && event->type() == QEvent::MouseButtonRelease && !others.isEmpty()
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Refilled at each click, since the list may have changed.
        menu->clear();
        for (const QByteArray &codec : others)
            menu->addAction(QStringLiteral("以 %1 重新打开").arg(QString::fromLatin1(codec).toUpper()), this,
                            [this, codec] { emit chosen(codec); });
        // Needs the filled menu's height to open it upwards: with the label's top at y 700 and a
        // height of 60, it starts at 640.
        menu->popup(label->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
        return true;
    }
    return QObject::eventFilter(watched, event);
}
