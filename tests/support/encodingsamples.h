#ifndef ENCODINGSAMPLES_H
#define ENCODINGSAMPLES_H

// Texts in the encodings that are easy to guess wrong, made here from their
// Unicode text: Central European code pages, Latin-9, Big5-HKSCS, short
// East Asian words, UTF-8 with a bad sequence, UTF-16 and UTF-32 with and
// without a byte-order mark. The encoding tests and bench_encodings read
// the same list.

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTextCodec>

namespace EncodingSamples {

struct Sample
{
    const char *name;
    QByteArray bytes;
    QByteArray codec;   // the one it is in, as Qt names it
    QString text;       // what it reads as, line breaks as "\n"
    QLocale locale;     // the user's
    bool byteOrderMark; // read with one
};

inline QByteArray in(const char *codec, const QString &text)
{
    QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &noMark);
}

inline QString czech()
{
    return QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy.\n"
                          "Ve středu jsme šli do kina a potom jsme si dali večeři v restauraci u nádraží.\n"
                          "Řekl, že zítra přijde dřív, protože musí uvařit oběd pro celou rodinu.\n"
                          "Na horách ležel čerstvý sníh a děti se těšily na sáňkování.\n");
}

inline QString polish()
{
    return QStringLiteral("Zażółć gęślą jaźń.\n"
                          "W środę pójdziemy do kina, a potem zjemy kolację w restauracji przy dworcu.\n"
                          "Źródło tej wiadomości jest niepewne, więc sprawdźmy ją jeszcze raz.\n"
                          "Mój brat mieszka w Łodzi, a siostra w Gdańsku nad morzem.\n");
}

inline QString french()
{
    return QStringLiteral("Le billet coûte 12 € et le menu du jour 25 €.\n"
                          "Un nœud, un vœu, une œuvre : le cœur a ses raisons.\n"
                          "Œdipe a payé 30 € pour le bœuf de sa sœur.\n");
}

inline QString cantonese()
{
    return QStringLiteral("佢哋喺度食緊嘢，我哋一齊去睇戲啦。\n"
                          "呢個係乜嘢嚟㗎？佢話唔知喎。\n"
                          "我今日好攰，想早啲瞓覺，聽日先至同你傾。\n"
                          "佢琴日冇嚟返工，係咪病咗呀？\n");
}

// UTF-8 text with `bad` in the middle, and what it reads as: the text with a
// replacement character for each of the `lost` bytes.
inline QString utf8Around(const QString &before, const char *bad, int lost, const QString &after, QByteArray *bytes)
{
    *bytes = before.toUtf8() + bad + after.toUtf8();
    return before + QString(lost, QChar::ReplacementCharacter) + after;
}

inline QList<Sample> all()
{
    const QLocale c = QLocale::c();
    const QLocale china(QLocale::Chinese, QLocale::China);
    const QLocale czechia(QLocale::Czech, QLocale::CzechRepublic);
    QList<Sample> samples;
    const auto add = [&](const char *name, const char *codec, const QString &text, const QLocale &locale) {
        samples.append({name, in(codec, text), codec, text, locale, false});
    };
    add("Czech windows-1250", "windows-1250", czech(), c);
    add("Polish windows-1250", "windows-1250", polish(), c);
    add("Czech ISO-8859-2", "ISO-8859-2", czech(), c);
    add("Polish ISO-8859-2", "ISO-8859-2", polish(), c);
    add("Czech windows-1250 in a Chinese locale", "windows-1250", czech(), china);
    add("Polish ISO-8859-2 in a Chinese locale", "ISO-8859-2", polish(), china);
    const QString czechLine = QStringLiteral("Řekl, že to není pravda: ř ž ů.\n");
    const QString polishLine = QStringLiteral("Źdźbło trawy, łódź i gęś.\n");
    add("Czech line windows-1250", "windows-1250", czechLine, c);
    add("Czech line ISO-8859-2", "ISO-8859-2", czechLine, c);
    add("Polish line windows-1250", "windows-1250", polishLine, c);
    add("Polish line ISO-8859-2", "ISO-8859-2", polishLine, c);
    add("Czech line windows-1250, Czech locale", "windows-1250", czechLine, czechia);
    add("Polish line ISO-8859-2, Czech locale", "ISO-8859-2", polishLine, czechia);
    add("French ISO-8859-15", "ISO-8859-15", french(), c);
    add("French line ISO-8859-15", "ISO-8859-15", QStringLiteral("Il coûte 5 €.\n"), c);
    add("Cantonese Big5-HKSCS", "Big5-HKSCS", cantonese(), c);
    add("Cantonese Big5-HKSCS in a Chinese locale", "Big5-HKSCS", cantonese(), china);
    add("Cantonese line Big5-HKSCS", "Big5-HKSCS", QStringLiteral("佢哋喺度食緊嘢。\n"), china);
    add("short Shift_JIS", "Shift_JIS", QStringLiteral("日本語"), c);
    add("short Shift_JIS in a Chinese locale", "Shift_JIS", QStringLiteral("日本語"), china);
    add("short GBK", "GB18030", QStringLiteral("中文"), c);
    add("short GBK in a Chinese locale", "GB18030", QStringLiteral("中文"), china);
    add("short GBK line in a Chinese locale", "GB18030", QStringLiteral("中文\n"), china);

    const QString chinese = QStringLiteral("中文测试：这是一段 UTF-8 文本，其中有一个坏序列 ");
    const QString chineseEnd = QStringLiteral(" 之后还是正常的文字。\nÜber, café, naïve.\n");
    const QString french = QStringLiteral("Résumé : le café, la crème brûlée ");
    const QString frenchEnd = QStringLiteral(" et le thé sont prêts.\n");
    const struct
    {
        const char *name;
        const char *bytes;
        int lost;
        bool chinese;
    } bad[] = {
        {"UTF-8 with a lone surrogate", "\xED\xA0\x80", 3, true},
        {"UTF-8 with a CESU pair", "\xED\xA0\xBD\xED\xB8\x80", 6, true},
        {"UTF-8 with an overlong slash", "\xC0\xAF", 2, true},
        {"French UTF-8 with a lone surrogate", "\xED\xA0\x80", 3, false},
        {"French UTF-8 with an overlong slash", "\xC0\xAF", 2, false},
    };
    for (const auto &b : bad) {
        Sample sample{b.name, QByteArray(), "UTF-8", QString(), c, false};
        sample.text = b.chinese ? utf8Around(chinese, b.bytes, b.lost, chineseEnd, &sample.bytes)
                                : utf8Around(french, b.bytes, b.lost, frenchEnd, &sample.bytes);
        samples.append(sample);
    }

    const QString mixed = QStringLiteral("Hello, world.\n中文和 English 混在一起。\nÜber café.\n");
    const QString chineseOnly = QStringLiteral("中文编码测试\n第二行\n");
    for (const char *codec : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"}) {
        samples.append({codec, in(codec, mixed), codec, mixed, c, false});
        const QByteArray name = QByteArray(codec) + " Chinese only";
        samples.append({qstrdup(name.constData()), in(codec, chineseOnly), codec, chineseOnly, c, false});
    }
    samples.append({"UTF-32LE with a mark", QByteArray("\xFF\xFE\0\0", 4) + in("UTF-32LE", mixed), "UTF-32LE",
                    mixed, c, true});
    samples.append({"UTF-32BE with a mark", QByteArray("\0\0\xFE\xFF", 4) + in("UTF-32BE", mixed), "UTF-32BE",
                    mixed, c, true});
    return samples;
}

} // namespace EncodingSamples

#endif
