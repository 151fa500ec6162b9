#include "cursorstatus.h"

namespace CursorStatus {

QString text(int line, int column, int characters)
{
    return QStringLiteral("行,列: %1,%2  字符数: %3").arg(line).arg(column).arg(characters);
}

QString atStart(Start kind)
{
    const QString start = QStringLiteral("行,列：1,0");
    return kind == Start::Preview ? start + QLatin1Char(' ') : start;
}

} // namespace CursorStatus
