#include "shell/description/Description.h"

#include <QStringView>

namespace shell {

namespace {

// The parser reads the text where it lies, a line at a time, and copies
// out only the names and values it keeps: the first window is built from
// its description before anything is shown.
class Parser
{
public:
    Parser(const QString &resource, const QString &text) : m_resource(resource), m_text(text) {}

    Node parse()
    {
        QStringView line;
        if (!nextLine(line))
            fail(QString(), QStringLiteral("the description is empty"));
        Node root = parseObjectHeader(line);
        parseBody(root);
        if (nextLine(line))
            fail(QString(), QStringLiteral("text after the final 'end'"));
        return root;
    }

private:
    [[noreturn]] void fail(const QString &item, const QString &message) const
    {
        throw LoadError(m_resource, m_lineNo, item, message);
    }

    static QString itemName(const Node &node, QStringView key)
    {
        return node.name + QLatin1Char('.') + key.toString();
    }

    // The next line that is neither empty nor a comment, trimmed, from `pos`
    // on; `pos` and `lineNo` move past it. False at the end of the text.
    bool findLine(qsizetype &pos, int &lineNo, QStringView &out) const
    {
        while (pos <= m_text.size()) {
            qsizetype end = m_text.indexOf(QLatin1Char('\n'), pos);
            if (end < 0)
                end = m_text.size();
            out = m_text.mid(pos, end - pos).trimmed();
            pos = end + 1;
            ++lineNo;
            if (!out.isEmpty() && !out.startsWith(QLatin1Char('#')))
                return true;
        }
        return false;
    }

    bool nextLine(QStringView &out)
    {
        int lineNo = m_lines;
        if (!findLine(m_pos, lineNo, out))
            return false;
        m_lines = m_lineNo = lineNo;
        return true;
    }

    QStringView peekLine() const
    {
        qsizetype pos = m_pos;
        int lineNo = m_lines;
        QStringView line;
        return findLine(pos, lineNo, line) ? line : QStringView();
    }

    Node parseObjectHeader(QStringView line)
    {
        const QStringView rest = line.mid(6);
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        const QStringView name = rest.left(colon).trimmed();
        const QStringView kind = rest.mid(colon + 1).trimmed();
        if (!line.startsWith(QLatin1String("object")) || rest.isEmpty() || !rest.front().isSpace() || colon < 0
            || !isIdentifier(name) || !isIdentifier(kind))
            fail(QString(), QStringLiteral("expected 'object Name: Kind', found '%1'").arg(line));
        Node node;
        node.name = name.toString();
        node.kind = kind.toString();
        node.line = m_lineNo;
        return node;
    }

    void parseBody(Node &node)
    {
        QStringView line;
        while (nextLine(line)) {
            if (line == QLatin1String("end"))
                return;
            if (line.startsWith(QLatin1String("object "))) {
                Node child = parseObjectHeader(line);
                parseBody(child);
                node.children.push_back(std::move(child));
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0)
                fail(node.name, QStringLiteral("expected 'Setting = value', found '%1'").arg(line));
            const QStringView key = line.left(eq).trimmed();
            if (!isSettingName(key))
                fail(node.name, QStringLiteral("'%1' is not a setting name").arg(key));
            for (const Setting &s : node.settings)
                if (s.key == key)
                    fail(itemName(node, key), QStringLiteral("set twice"));
            Setting setting;
            setting.value = parseValue(node, key, line.mid(eq + 1).trimmed());
            setting.key = key.toString();
            node.settings.push_back(std::move(setting));
        }
        fail(node.name, QStringLiteral("missing 'end' of object %1").arg(node.name));
    }

    Value parseValue(const Node &node, QStringView key, QStringView text)
    {
        Value value;
        value.line = m_lineNo;
        if (text.startsWith(QLatin1Char('"'))) {
            value.kind = Value::String;
            for (;;) {
                qsizetype pos = 0;
                parseString(node, key, text, pos, value.text);
                const QStringView rest = text.mid(pos).trimmed();
                if (!rest.isEmpty())
                    fail(itemName(node, key), QStringLiteral("unexpected text after a string: '%1'").arg(rest));
                // A long text goes on over lines that start with '+'.
                if (!peekLine().startsWith(QLatin1Char('+')))
                    break;
                nextLine(text);
                text = text.mid(1).trimmed();
                if (!text.startsWith(QLatin1Char('"')))
                    fail(itemName(node, key), QStringLiteral("a string must follow '+'"));
            }
            return value;
        }
        if (text.startsWith(QLatin1Char('['))) {
            if (!text.endsWith(QLatin1Char(']')))
                fail(itemName(node, key), QStringLiteral("a set must end with ']'"));
            value.kind = Value::Set;
            const QStringView inner = text.mid(1, text.size() - 2).trimmed();
            if (!inner.isEmpty()) {
                for (const QStringView part : inner.split(QLatin1Char(','))) {
                    const QStringView word = part.trimmed();
                    if (!isIdentifier(word))
                        fail(itemName(node, key), QStringLiteral("'%1' is not a set member").arg(word));
                    value.set << word.toString();
                }
            }
            return value;
        }
        if (isInteger(text)) {
            value.kind = Value::Integer;
            value.integer = text.toInt();
            return value;
        }
        if (isIdentifier(text)) {
            value.kind = Value::Identifier;
            value.text = text.toString();
            return value;
        }
        fail(itemName(node, key), QStringLiteral("'%1' is not a value").arg(text));
    }

    // Appends the string that opens `text` to `out`, unescaped, and sets
    // `pos` past its closing quote.
    void parseString(const Node &node, QStringView key, QStringView text, qsizetype &pos, QString &out)
    {
        pos = 1;
        qsizetype plain = pos;  // where the text not yet appended starts
        while (pos < text.size()) {
            const QChar c = text.at(pos++);
            if (c == QLatin1Char('"')) {
                out += text.mid(plain, pos - 1 - plain);
                return;
            }
            if (c == QLatin1Char('\\')) {
                if (pos >= text.size())
                    break;
                const QChar e = text.at(pos++);
                if (e != QLatin1Char('"') && e != QLatin1Char('\\'))
                    fail(itemName(node, key), QStringLiteral("unknown escape '\\%1'").arg(e));
                out += text.mid(plain, pos - 2 - plain);
                out += e;
                plain = pos;
            }
        }
        fail(itemName(node, key), QStringLiteral("unterminated string"));
    }

    static bool isLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    // ASCII letters, digits and, where allowed, underscores; not a digit first.
    static bool isWord(QStringView word, bool underscores)
    {
        if (word.isEmpty() || isDigit(word.front()))
            return false;
        for (QChar c : word)
            if (!isLetter(c) && !isDigit(c) && !(underscores && c == u'_'))
                return false;
        return true;
    }

    static bool isIdentifier(QStringView word) { return isWord(word, true); }

    // A name, or a name and a member name joined by a dot (Font.Height).
    static bool isSettingName(QStringView key)
    {
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        return dot < 0 ? isWord(key, false) : isWord(key.left(dot), false) && isWord(key.mid(dot + 1), false);
    }

    // At most nine digits, so that the value fits an int.
    static bool isInteger(QStringView text)
    {
        const QStringView digits = text.startsWith(u'-') ? text.mid(1) : text;
        if (digits.isEmpty() || digits.size() > 9)
            return false;
        for (QChar c : digits)
            if (!isDigit(c))
                return false;
        return true;
    }

    QString m_resource;
    QStringView m_text;
    qsizetype m_pos = 0;  // where the next line starts
    int m_lines = 0;      // the lines read so far, comments and empty ones included
    int m_lineNo = 0;     // the line of the last setting or object read
};

} // namespace

Node parseDescription(const QString &resource, const QString &text)
{
    return Parser(resource, text).parse();
}

} // namespace shell
