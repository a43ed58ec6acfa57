// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/SqlStatement.h"

#include "store/engine/DbfLayout.h"
#include "store/engine/StoreError.h"

#include <QSet>

namespace korvel {

namespace {

// One piece of the statement. tokenize() makes the whole list of them before any rule of the
// grammar looks at the first, and the list closes with an End token.
struct Token
{
    // Number is ASCII digits only; 1.5 and 12a are Words. String and Parameter hold their text
    // without the quotes or the colon, so only kind tells the literal 'null' from the keyword
    // null.
    enum class Kind { Word, Number, String, Parameter, Symbol, End };
    Kind kind = Kind::End;
    QString text;
    // Offset from 0 of the token's first sign in the statement; fail() adds 1 when it prints it.
    qsizetype at = 0;
};

bool isSymbol(QChar c)
{
    // A sign added here needs a case in symbolText() too, whose default gives "*". The sign >
    // alone is cut into a token but no rule takes it, so it is refused with its position.
    return c == u'(' || c == u')' || c == u',' || c == u'=' || c == u'<' || c == u'>' || c == u'*';
}

// Dots and hyphens do not end a word, so a name like a.b stays in one piece until column() judges
// it.
bool endsWord(QChar c)
{
    return c.isSpace() || isSymbol(c) || c == u'\'' || c == u':' || c == u';';
}

// A recursive descent over the token list: each method reads one rule of the grammar from pos_ on
// and leaves pos_ at the first token it did not use. The choice between rules rests on the next
// token alone, and nothing steps back.
class Parser
{
public:
    // The text is kept by reference and must outlive the parser. An unclosed quote or a stray
    // semicolon anywhere is reported from here, before any error of grammar.
    explicit Parser(const QString& text) : text_(text) { tokenize(); }

    SqlStatement statement()
    {
        SqlStatement result;
        if (acceptKeyword("select"))
            result = select();
        else if (acceptKeyword("insert"))
            result = insert();
        else if (acceptKeyword("update"))
            result = update();
        else if (acceptKeyword("delete"))
            result = remove();
        else if (acceptKeyword("recall"))
            result = recall();
        else if (acceptKeyword("create"))
            result = create();
        else
            fail(QStringLiteral("ожидалось select, insert, update, delete, recall или create"));
        // The rules stop at the first token they cannot use, so leftovers show only here: "delete
        // * from T where ..." fails at where, since that form takes no conditions.
        if (peek().kind != Token::Kind::End)
            fail(QStringLiteral("лишний текст после конца запроса"));
        return result;
    }

private:
    [[noreturn]] void fail(const QString& why, qsizetype at = -1) const
    {
        // Without a place given, the blame falls on the token about to be read. tokenize() has to
        // pass its own place, as its list may still be empty and peek() would have nothing to
        // return.
        if (at < 0)
            at = peek().at;
        QString quoted = text_;
        quoted.replace(QLatin1String("\r\n"), QLatin1String(" "));
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("Неверный запрос «%1»: %2 (позиция %3).").arg(quoted, why).arg(at + 1));
    }

    // The words after which every statement shape names a table.
    static bool precedesTable(const Token& token)
    {
        // A quoted 'from' is a String and does not turn what follows it into a table name.
        if (token.kind != Token::Kind::Word)
            return false;
        for (const char* word : {"from", "into", "update", "table"}) {
            if (token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // The text of a one-sign symbol, shared rather than made anew: an insert
    // of many rows has a few of them for each of its values.
    static QString symbolText(QChar c)
    {
        switch (c.unicode()) {
        case u'(':
            return QStringLiteral("(");
        case u')':
            return QStringLiteral(")");
        case u',':
            return QStringLiteral(",");
        case u'=':
            return QStringLiteral("=");
        case u'<':
            return QStringLiteral("<");
        case u'>':
            return QStringLiteral(">");
        default:
            return QStringLiteral("*");
        }
    }

    void tokenize()
    {
        qsizetype i = 0;
        const qsizetype n = text_.size();
        // An insert of many rows has about one token in every seven
        // characters; room for that, reserved once, is never copied.
        tokens_.reserve(size_t(n / 5 + 8));
        while (true) {
            while (i < n && text_.at(i).isSpace())
                ++i;
            Token token;
            // Set after the blanks are skipped, so a message points at the token and not at the
            // space before it.
            token.at = i;
            // Even an empty statement gets its End token, placed one past the last sign. peek()
            // relies on there being one.
            if (i >= n) {
                tokens_.push_back(token);
                return;
            }
            const QChar c = text_.at(i);
            if (!tokens_.empty() && precedesTable(tokens_.back())) {
                // A table name is a file name: it runs to the white space, the
                // line break or the end that every statement puts after it,
                // whatever signs it holds ("discs_(1).dbf", "it's.dbf").
                token.kind = Token::Kind::Word;
                while (i < n && !text_.at(i).isSpace())
                    token.text += text_.at(i++);
            } else if (c == u'\'') {
                // With 'it''s' the first piece is "it" and a doubled quote follows, so the text
                // becomes "it'" and reading goes on after both quotes; the second piece "s" ends
                // at a single quote and gives "it's". For '' the piece is empty and the text stays
                // empty, yet the token is still a String.
                token.kind = Token::Kind::String;
                ++i;
                // The text up to each quote in one piece: an insert of many
                // rows is long, and its values are most of it. A value with
                // no doubled quote is copied once, at its own size.
                while (true) {
                    const qsizetype quote = text_.indexOf(u'\'', i);
                    if (quote < 0)
                        fail(QStringLiteral("кавычка не закрыта"), token.at);
                    const QStringView piece = QStringView(text_).mid(i, quote - i);
                    const bool doubled = quote + 1 < n && text_.at(quote + 1) == u'\'';
                    if (token.text.isEmpty() && !doubled && !piece.isEmpty())
                        token.text = piece.toString();
                    else
                        token.text += piece;
                    if (doubled) {
                        token.text += u'\'';
                        i = quote + 2;
                        continue;
                    }
                    i = quote + 1;
                    break;
                }
            } else if (c == u'<' && i + 1 < n && text_.at(i + 1) == u'>') {
                // Tried before the one-sign symbols, or < would be taken alone. Written apart, "<
                // >" gives two symbols, and condition() then fails at > where it wants a value.
                token.kind = Token::Kind::Symbol;
                token.text = QStringLiteral("<>");
                i += 2;
            } else if (isSymbol(c)) {
                token.kind = Token::Kind::Symbol;
                token.text = symbolText(c);
                ++i;
            } else if (c == u':') {
                token.kind = Token::Kind::Parameter;
                ++i;
                // Letters of every alphabet count here, so a parameter may have a Cyrillic name,
                // unlike a column.
                while (i < n && (text_.at(i).isLetterOrNumber() || text_.at(i) == u'_'))
                    token.text += text_.at(i++);
                if (token.text.isEmpty())
                    fail(QStringLiteral("после двоеточия нет имени параметра"), token.at);
            } else if (c == u';') {
                // Only a semicolon outside quotes and table names gets here; the branches above
                // take the others as plain text.
                fail(QStringLiteral("недопустимый символ «;»"), i);
            } else {
                while (i < n && !endsWord(text_.at(i)))
                    token.text += text_.at(i++);
                // The text has at least one sign here, since blanks and all that ends a word went
                // to other branches; an empty one would pass for a Number.
                bool digits = true;
                for (QChar d : std::as_const(token.text))
                    digits = digits && d.isDigit() && d.unicode() < 0x80;
                token.kind = digits ? Token::Kind::Number : Token::Kind::Word;
            }
            tokens_.push_back(token);
        }
    }

    // pos_ never passes the End token: the methods that advance it do so only after matching
    // another kind, and take() stays put on End.
    const Token& peek() const { return tokens_[pos_]; }
    // Returns a copy, so the caller's text does not depend on the list.
    Token take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

    bool isKeyword(const Token& token, const char* keyword) const
    {
        return token.kind == Token::Kind::Word &&
               token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char* keyword)
    {
        if (!isKeyword(peek(), keyword))
            return false;
        ++pos_;
        return true;
    }
    void expectKeyword(const char* keyword)
    {
        if (!acceptKeyword(keyword))
            fail(QStringLiteral("ожидалось %1").arg(QLatin1String(keyword)));
    }
    bool acceptSymbol(const char* symbol)
    {
        // The kind is compared as well as the text, so a quoted '(' is never taken for a bracket.
        if (peek().kind != Token::Kind::Symbol || peek().text != QLatin1String(symbol))
            return false;
        ++pos_;
        return true;
    }
    void expectSymbol(const char* symbol)
    {
        if (!acceptSymbol(symbol))
            fail(QStringLiteral("ожидалось «%1»").arg(QLatin1String(symbol)));
    }

    static bool reserved(const QString& word)
    {
        // Kept in lower case, as the word is lowered before the look-up. The words count, char,
        // date and memo are absent, so they can name columns: "order by date" is accepted.
        static const QSet<QString> words = {
            QStringLiteral("select"), QStringLiteral("from"),     QStringLiteral("where"),
            QStringLiteral("order"),  QStringLiteral("by"),       QStringLiteral("insert"),
            QStringLiteral("into"),   QStringLiteral("values"),   QStringLiteral("update"),
            QStringLiteral("set"),    QStringLiteral("delete"),   QStringLiteral("create"),
            QStringLiteral("table"),  QStringLiteral("distinct"), QStringLiteral("null"),
            QStringLiteral("and"),    QStringLiteral("is"),       QStringLiteral("codepage"),
            QStringLiteral("recall"), QStringLiteral("records")};
        return words.contains(word.toLower());
    }

    // Returns the name as written, letter case included; create() alone raises it to capitals.
    QString column()
    {
        const Token& token = peek();
        // The test for an empty text must stand before at(0). Nothing is taken until the whole
        // name passes, so the message points at the name itself.
        bool plain = token.kind == Token::Kind::Word && !token.text.isEmpty() &&
                     token.text.size() <= dbf::MaxFieldNameLength && !reserved(token.text) &&
                     !token.text.at(0).isDigit();
        for (QChar c : token.text)
            plain = plain && c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_');
        if (!plain)
            fail(QStringLiteral("ожидалось имя столбца"));
        return take().text;
    }

    QString table()
    {
        // pathOf() in StatementRunner.cpp joins this text to the folder with no check of its own,
        // so whatever passes here becomes part of a path. The reserved words are compared with the
        // whole name: "order" is refused, "order.dbf" is not.
        const Token& token = peek();
        if (token.kind != Token::Kind::Word && token.kind != Token::Kind::Number)
            fail(QStringLiteral("ожидалось имя таблицы"));
        if (reserved(token.text))
            fail(QStringLiteral("ожидалось имя таблицы"));
        // A table is a file in the connection's folder and nowhere else.
        if (token.text.contains(u'/') || token.text.contains(u'\\') ||
            token.text.contains(QLatin1String("..")))
            fail(QStringLiteral("имя таблицы «%1» выходит за папку базы данных").arg(token.text));
        return take().text;
    }

    // The operand's text is moved out of its token: each token is read once,
    // and only its place is looked at again (for a message).
    SqlOperand operand()
    {
        // Not const, because the text is moved out. A rule that stepped back over an operand would
        // find it without its text.
        Token& token = tokens_[pos_];
        if (token.kind == Token::Kind::String) {
            ++pos_;
            return {SqlOperand::Kind::Literal, std::move(token.text)};
        }
        if (token.kind == Token::Kind::Parameter) {
            ++pos_;
            return {SqlOperand::Kind::Parameter, std::move(token.text)};
        }
        // A bare number is no value in this dialect: a = 5 is refused, a = '5' is accepted.
        if (acceptKeyword("null"))
            return {SqlOperand::Kind::Null, {}};
        fail(QStringLiteral("ожидалось значение в кавычках, NULL или параметр"));
    }

    SqlCondition condition()
    {
        SqlCondition condition;
        condition.column = column();
        // The operand keeps its default, and conditionValue() in StatementRunner.cpp does not read
        // it for IsNull.
        if (acceptKeyword("is")) {
            expectKeyword("null");
            condition.op = SqlCondition::Op::IsNull;
            return condition;
        }
        // Since <> is one token, the order of these tests does not matter. There is no <=: it
        // reads as < and then fails at = for want of a value.
        if (acceptSymbol("="))
            condition.op = SqlCondition::Op::Equal;
        else if (acceptSymbol("<>"))
            condition.op = SqlCondition::Op::NotEqual;
        else if (acceptSymbol("<"))
            condition.op = SqlCondition::Op::Less;
        else
            fail(QStringLiteral("ожидалось «=», «<>», «<» или is null"));
        condition.operand = operand();
        return condition;
    }

    // Gives at least one condition or throws, so an empty list can only mean that no where was
    // read.
    SqlConditions conditions()
    {
        SqlConditions all{condition()};
        while (acceptKeyword("and"))
            all.push_back(condition());
        return all;
    }

    SelectStatement select()
    {
        SelectStatement s;
        if (acceptSymbol("*")) {
            s.shape = SelectStatement::Shape::All;
        } else if (acceptKeyword("distinct")) {
            s.shape = SelectStatement::Shape::Distinct;
            s.column = column();
        } else if (acceptKeyword("count")) {
            s.shape = SelectStatement::Shape::Count;
            expectSymbol("(");
            // The text is compared, not the number, so count (01) is refused. A blank before the
            // bracket is optional, as a bracket ends the word.
            if (peek().kind != Token::Kind::Number || peek().text != QLatin1String("1"))
                fail(QStringLiteral("ожидалось count (1)"));
            take();
            expectSymbol(")");
        } else {
            fail(QStringLiteral("ожидалось «*», distinct или count (1)"));
        }
        expectKeyword("from");
        s.table = table();
        if (acceptKeyword("where"))
            s.where = conditions();
        // After distinct or count, order is left unread and statement() refuses it as extra text.
        if (s.shape == SelectStatement::Shape::All && acceptKeyword("order")) {
            expectKeyword("by");
            s.orderBy = column();
        }
        return s;
    }

    SqlStatement insert()
    {
        expectKeyword("into");
        const QString target = table();
        // The word after the table name decides between copying a table and listing values, hence
        // the variant as return type.
        if (acceptKeyword("select")) {
            expectSymbol("*");
            expectKeyword("from");
            return InsertSelectStatement{target, table()};
        }
        InsertValuesStatement s;
        s.table = target;
        // The table name runs to the next blank, so a column list written
        // against it ("d.dbf(nam)") became part of the name.
        const qsizetype bracket = target.indexOf(u'(');
        // For "d.dbf(nam) values" the name came out as "d.dbf(nam)", with bracket 5 and no "("
        // next, so the message points at that bracket. In "discs_(1).dbf (nam)" a "(" does follow,
        // so the bracket belongs to the file's name.
        if (bracket > 0 && !(peek().kind == Token::Kind::Symbol && peek().text == u'(')) {
            fail(QStringLiteral("между именем таблицы «%1» и списком столбцов «%2» нужен пробел")
                     .arg(target.left(bracket), target.mid(bracket)),
                 tokens_[pos_ - 1].at + bracket);
        }
        expectSymbol("(");
        do {
            s.columns.push_back(column());
        } while (acceptSymbol(","));
        expectSymbol(")");
        expectKeyword("values");
        do {
            expectSymbol("(");
            std::vector<SqlOperand> values;
            values.reserve(s.columns.size());
            do {
                values.push_back(operand());
            } while (acceptSymbol(","));
            // Noted before the bracket is taken, so that a wrong count is reported at the end of
            // its own row and not at the start of the next.
            const qsizetype closeAt = peek().at;
            expectSymbol(")");
            // insertValues() in StatementRunner.cpp reads one value per column by index and does
            // not check the length again; it depends on this test.
            if (values.size() != s.columns.size()) {
                fail(QStringLiteral("%1 столбцов, но %2 значений")
                         .arg(s.columns.size())
                         .arg(values.size()),
                     closeAt);
            }
            s.rows.push_back(std::move(values));
        } while (acceptSymbol(","));
        return s;
    }

    UpdateStatement update()
    {
        UpdateStatement s;
        s.table = table();
        expectKeyword("set");
        do {
            // Read into a variable first: as two arguments of one call, the name and the value
            // could be read in either order.
            QString name = column();
            expectSymbol("=");
            s.assignments.emplace_back(std::move(name), operand());
        } while (acceptSymbol(","));
        namedRows(s);
        return s;
    }

    // "records '<list>' [where C]" or "where C": the rows a change is meant for.
    template <typename Statement> void namedRows(Statement& s)
    {
        // The list alone is enough to name the rows; a where after it only narrows what they must
        // match.
        if (acceptKeyword("records")) {
            s.records = operand();
            if (acceptKeyword("where"))
                s.where = conditions();
            return;
        }
        // Required here, because the runner takes an empty where as every live row. An update or
        // delete with neither clause is thus refused, and only "delete * from" empties a table.
        expectKeyword("where");
        s.where = conditions();
    }

    DeleteStatement remove()
    {
        DeleteStatement s;
        // Both records and where stay empty, which the runner reads as all live rows.
        if (acceptSymbol("*")) {
            expectKeyword("from");
            s.table = table();
            return s;
        }
        expectKeyword("from");
        s.table = table();
        namedRows(s);
        return s;
    }

    RecallStatement recall()
    {
        RecallStatement s;
        expectKeyword("from");
        s.table = table();
        // Not optional, unlike in namedRows(): a recall names its rows by number, and where can
        // only be added to that.
        expectKeyword("records");
        s.records = operand();
        if (acceptKeyword("where"))
            s.where = conditions();
        return s;
    }

    CreateTableStatement create()
    {
        expectKeyword("table");
        CreateTableStatement s;
        s.table = table();
        // A blank must part the name from this bracket. In "create table T(nam char(5))" the name
        // is read as "T(nam", and the failure comes here, at char.
        expectSymbol("(");
        QSet<QString> names;
        do {
            DbfField field;
            const qsizetype nameAt = peek().at;
            // Raised to capitals before the look-up, so nam and NAM count as the same column.
            field.name = column().toUpper();
            if (names.contains(field.name))
                fail(QStringLiteral("столбец %1 повторяется").arg(field.name), nameAt);
            names.insert(field.name);
            if (acceptKeyword("char")) {
                field.type = dbf::TypeChar;
                expectSymbol("(");
                // A copy, as its text is read again after take(). A width too large for an int
                // converts to 0 and so fails the lower bound.
                const Token width = peek();
                if (width.kind != Token::Kind::Number || width.text.toInt() < 1 ||
                    width.text.toInt() > dbf::MaxCharLength)
                    fail(QStringLiteral("ширина столбца должна быть от 1 до 254"));
                take();
                field.length = width.text.toInt();
                expectSymbol(")");
            } else if (acceptKeyword("date")) {
                // Date and memo columns have a fixed length, so a bracket after either type is
                // refused.
                field.type = dbf::TypeDate;
                field.length = dbf::DateLength;
            } else if (acceptKeyword("memo")) {
                field.type = dbf::TypeMemo;
                field.length = dbf::MemoPointerLength;
            } else {
                fail(QStringLiteral("ожидался тип char(n), date или memo"));
            }
            s.fields.push_back(field);
        } while (acceptSymbol(","));
        expectSymbol(")");
        // Left out, codePageFrom stays empty and the runner gives the new table the cp1251 mark.
        if (acceptKeyword("codepage")) {
            expectKeyword("from");
            s.codePageFrom = table();
        }
        return s;
    }

    const QString& text_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

} // namespace

SqlStatement parseSql(const QString& text)
{
    // The parser lives only for this expression, within the life of text, and the statement
    // returned holds its own strings.
    return Parser(text).statement();
}

} // namespace korvel
