#include "Description.h"

#include <QStringView>

namespace shell {

LoadError::LoadError(const QString &resource_, int line_, const QString &item_, const QString &message_)
    : std::runtime_error(QStringLiteral("%1, line %2, %3: %4")
                             .arg(resource_)
                             .arg(line_)
                             .arg(item_.isEmpty() ? QStringLiteral("-") : item_, message_)
                             .toStdString())
    , resource(resource_)
    , item(item_)
    , message(message_)
    , line(line_)
{
}

namespace {

class Parser
{
public:
    Parser(const QString &resource, const QString &text)
        : m_resource(resource), m_lines(text.split(QLatin1Char('\n')))
    {
    }

    Node parse()
    {
        QString line;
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

    bool nextLine(QString &out)
    {
        while (m_index < m_lines.size()) {
            out = m_lines.at(m_index++).trimmed();
            if (!out.isEmpty() && !out.startsWith(QLatin1Char('#'))) {
                m_lineNo = int(m_index);
                return true;
            }
        }
        return false;
    }

    QString peekLine() const
    {
        for (qsizetype i = m_index; i < m_lines.size(); ++i) {
            const QString line = m_lines.at(i).trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                return line;
        }
        return QString();
    }

    Node parseObjectHeader(const QString &line)
    {
        const QStringView rest = QStringView(line).mid(6);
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
        QString line;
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
            Setting setting;
            setting.key = line.left(eq).trimmed();
            if (!isSettingName(setting.key))
                fail(node.name, QStringLiteral("'%1' is not a setting name").arg(setting.key));
            for (const Setting &s : node.settings)
                if (s.key == setting.key)
                    fail(node.name + QLatin1Char('.') + setting.key, QStringLiteral("set twice"));
            setting.value = parseValue(node.name + QLatin1Char('.') + setting.key, line.mid(eq + 1).trimmed());
            node.settings.push_back(std::move(setting));
        }
        fail(node.name, QStringLiteral("missing 'end' of object %1").arg(node.name));
    }

    Value parseValue(const QString &item, QString text)
    {
        Value value;
        value.line = m_lineNo;
        if (text.startsWith(QLatin1Char('"'))) {
            value.kind = Value::String;
            for (;;) {
                qsizetype pos = 0;
                value.text += parseString(item, text, pos);
                const QString rest = text.mid(pos).trimmed();
                if (!rest.isEmpty())
                    fail(item, QStringLiteral("unexpected text after a string: '%1'").arg(rest));
                // A long text goes on over lines that start with '+'.
                if (!peekLine().startsWith(QLatin1Char('+')))
                    break;
                nextLine(text);
                text = text.mid(1).trimmed();
                if (!text.startsWith(QLatin1Char('"')))
                    fail(item, QStringLiteral("a string must follow '+'"));
            }
            return value;
        }
        if (text.startsWith(QLatin1Char('['))) {
            if (!text.endsWith(QLatin1Char(']')))
                fail(item, QStringLiteral("a set must end with ']'"));
            value.kind = Value::Set;
            const QString inner = text.mid(1, text.size() - 2).trimmed();
            if (!inner.isEmpty()) {
                for (const QString &part : inner.split(QLatin1Char(','))) {
                    const QString word = part.trimmed();
                    if (!isIdentifier(word))
                        fail(item, QStringLiteral("'%1' is not a set member").arg(word));
                    value.set << word;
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
            value.text = text;
            return value;
        }
        fail(item, QStringLiteral("'%1' is not a value").arg(text));
    }

    QString parseString(const QString &item, const QString &text, qsizetype &pos)
    {
        QString out;
        pos = 1;
        while (pos < text.size()) {
            const QChar c = text.at(pos++);
            if (c == QLatin1Char('"'))
                return out;
            if (c == QLatin1Char('\\')) {
                if (pos >= text.size())
                    break;
                const QChar e = text.at(pos++);
                if (e != QLatin1Char('"') && e != QLatin1Char('\\'))
                    fail(item, QStringLiteral("unknown escape '\\%1'").arg(e));
                out += e;
                continue;
            }
            out += c;
        }
        fail(item, QStringLiteral("unterminated string"));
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
    QStringList m_lines;
    qsizetype m_index = 0;
    int m_lineNo = 0;
};

} // namespace

Node parseDescription(const QString &resource, const QString &text)
{
    return Parser(resource, text).parse();
}

} // namespace shell
