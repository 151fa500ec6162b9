#ifndef INDENTATION_H
#define INDENTATION_H

#include <QString>

// How one level of indentation is written in a document: a tab, or a
// number of blanks (2, 4 or 8). Each document has its own, found in its
// file when it is read; Tab, Shift+Tab, Enter and 排版 write it.
struct Indentation
{
    bool tabs = true;
    int blanks = 4; // per level, when not tabs

    static Indentation tab() { return Indentation(); }
    static Indentation spaces(int blanks) { return Indentation{false, blanks}; }

    // The text of one level: "\t" or the blanks.
    QString unit() const { return tabs ? QStringLiteral("\t") : QString(blanks, QLatin1Char(' ')); }
    // How many columns one level takes, a tab being `tabWidth` columns.
    int columns(int tabWidth) const { return tabs ? tabWidth : blanks; }

    // As the status bar and the 缩进 menu name it: "制表符", "4 个空格".
    QString label() const;
    // As the settings keep it: "tab", or the number of blanks.
    QString toSetting() const;
    // Anything else than "tab", "2", "4" or "8" gives a tab.
    static Indentation fromSetting(const QString &value);

    // The indentation a text is written with, judged from its indented
    // lines: tabs when more lines start with a tab than with blanks,
    // otherwise blanks, as many per level as the steps between the
    // indentations of following lines most often are (2, 4 or 8). Lines of
    // a block comment (" * ...") and single blanks of alignment are not
    // counted. A text without indented lines gives `fallback`. Only the
    // first lines of a long text are looked at.
    static Indentation detect(const QString &text, const Indentation &fallback);

    bool operator==(const Indentation &other) const
    {
        return tabs == other.tabs && (tabs || blanks == other.blanks);
    }
    bool operator!=(const Indentation &other) const { return !(*this == other); }
};

#endif
