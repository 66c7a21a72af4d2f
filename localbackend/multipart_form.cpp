/*
 * Splits a multipart/form-data body into its parts, giving either all of them or one problem,
 * never a partial list. The boundary is taken from the Content-Type, then a single offset walks
 * the body from one delimiter to the next, cutting out a header block and the content behind it.
 * The same value-with-parameters reader serves the Content-Type and a part's Content-Disposition.
 * A problem found at any depth ends the parse and is returned as it is.
 */
#include "localbackend/multipart_form.h"

#include <QPair>

namespace localbackend {

namespace {

constexpr qsizetype kLongestBoundary = 70;

// A header value with its parameters: `form-data; name="file"; filename="a.png"`.
struct ParameterisedValue
{
    QByteArray value; // lower case
    QList<QPair<QByteArray, QByteArray>> parameters; // names lower case, values unquoted

    // Names were lowered when stored and are compared exactly, so ask in lower case. The first of
    // duplicates wins. A parameter given as "" is found with an empty value, unlike an absent one.
    std::optional<QByteArray> parameter(const QByteArray &name) const
    {
        for (const auto &[key, found] : parameters) {
            if (key == name)
                return found;
        }
        return std::nullopt;
    }
};

// Leaves out CR and LF, so that skipping blanks cannot run past the end of a boundary line.
bool isFormSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::optional<ParameterisedValue> parameterisedValueOf(const QByteArray &text)
{
    ParameterisedValue parsed;
    qsizetype at = text.indexOf(';');
    parsed.value = text.left(at < 0 ? text.size() : at).trimmed().toLower();
    // At the top of each round the offset stands on a ';' or at the end of the text; both value
    // branches below must leave it so.
    while (at >= 0 && at < text.size()) {
        ++at; // past ';'
        while (at < text.size() && isFormSpace(text[at]))
            ++at;
        // A trailing ';' with nothing but blanks after it is accepted.
        if (at == text.size())
            break;
        const qsizetype equals = text.indexOf('=', at);
        if (equals < 0)
            return std::nullopt;
        const QByteArray name = text.mid(at, equals - at).trimmed().toLower();
        if (name.isEmpty())
            return std::nullopt;
        at = equals + 1;
        QByteArray value;
        if (at < text.size() && text[at] == '"') {
            ++at;
            bool closed = false;
            while (at < text.size()) {
                const char c = text[at++];
                // A backslash makes the next character literal, so "a\"b" reads as a"b and a ';'
                // within quotes does not end the value. A backslash as the very last character is
                // kept, but the text is then refused as unclosed.
                if (c == '\\' && at < text.size()) {
                    value.append(text[at++]);
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value.append(c);
                }
            }
            if (!closed)
                return std::nullopt;
            while (at < text.size() && isFormSpace(text[at]))
                ++at;
            if (at < text.size() && text[at] != ';')
                return std::nullopt;
        } else {
            const qsizetype end = text.indexOf(';', at);
            value = text.mid(at, (end < 0 ? text.size() : end) - at).trimmed();
            at = end < 0 ? text.size() : end;
        }
        parsed.parameters.append({name, value});
    }
    return parsed;
}

FormProblem formProblem(const char *message)
{
    return FormProblem{QString::fromLatin1(message)};
}

// Reads a part's header block into the part; the problem when it is not a form-data part.
std::optional<FormProblem> readPartHeaders(const QByteArray &block, FormPart &part)
{
    bool disposed = false;
    qsizetype at = 0;
    while (at < block.size()) {
        qsizetype end = block.indexOf("\r\n", at);
        // The block is cut before its blank line, so its last header has no line end; the offset
        // then lands past the block and ends the loop.
        if (end < 0)
            end = block.size();
        const QByteArray line = block.mid(at, end - at);
        at = end + 2;
        const qsizetype colon = line.indexOf(':');
        // Refuses an empty name (colon at 0) as well as a missing colon.
        if (colon <= 0)
            return formProblem("Malformed multipart form: a part header is not of the form "
                               "'Name: value'");
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1);
        if (name == "content-type") {
            part.contentType = value.trimmed();
        } else if (name == "content-disposition") {
            const auto disposition = parameterisedValueOf(value);
            if (!disposition || disposition->value != "form-data")
                return formProblem("Malformed multipart form: a part's Content-Disposition is "
                                   "not form-data");
            const auto fieldName = disposition->parameter("name");
            if (!fieldName)
                return formProblem(
                    "Malformed multipart form: a part's Content-Disposition has no name");
            part.name = *fieldName;
            part.fileName = disposition->parameter("filename");
            // The plain filename takes precedence whatever order the two came in.
            if (!part.fileName)
                part.fileName = disposition->parameter("filename*");
            disposed = true;
        }
    }
    if (!disposed)
        return formProblem("Malformed multipart form: a part has no Content-Disposition header");
    return std::nullopt;
}

} // namespace

bool isMultipartForm(const QByteArray &contentType)
{
    // The media type alone decides, so that a form with broken parameters is refused as a form
    // rather than stored whole as if it were the file.
    const qsizetype semicolon = contentType.indexOf(';');
    return contentType.left(semicolon < 0 ? contentType.size() : semicolon)
               .trimmed()
               .compare("multipart/form-data", Qt::CaseInsensitive)
        == 0;
}

std::variant<QList<FormPart>, FormProblem> parseMultipartForm(const QByteArray &contentType,
                                                              const QByteArray &body)
{
    // Values keep their case, which matters because the boundary is matched byte for byte.
    const auto type = parameterisedValueOf(contentType);
    const auto boundary = type ? type->parameter("boundary") : std::nullopt;
    if (!boundary || boundary->isEmpty() || boundary->size() > kLongestBoundary)
        return formProblem("Malformed multipart form: the Content-Type has no usable boundary");
    const QByteArray delimiter = "--" + *boundary;
    const QByteArray innerDelimiter = "\r\n" + delimiter;

    qsizetype at = 0;
    // A delimiter at the very start has no line end before it; anywhere later it must follow one,
    // and what precedes it is skipped as preamble.
    if (!body.startsWith(delimiter)) {
        at = body.indexOf(innerDelimiter);
        if (at < 0)
            return formProblem(
                "Malformed multipart form: the body does not contain the Content-Type's boundary");
        at += 2;
    }
    QList<FormPart> parts;
    while (true) {
        // Each round starts with the offset on the delimiter's first dash. With boundary x and
        // body "hi\r\n--x", the search finds 2, the offset becomes 4, and adding 3 puts it just
        // behind the delimiter.
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return parts; // the closing delimiter; what follows is the epilogue
        while (at < body.size() && isFormSpace(body[at]))
            ++at;
        if (body.mid(at, 2) != "\r\n")
            return formProblem("Malformed multipart form: a boundary line does not end where it "
                               "should");
        at += 2;
        qsizetype contentStart = 0;
        QByteArray headerBlock;
        // A part without headers: a search for the blank line from here could match inside its
        // content. The empty block is then refused for want of a Content-Disposition.
        if (body.mid(at, 2) == "\r\n") {
            contentStart = at + 2;
        } else {
            const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
            if (headersEnd < 0)
                return formProblem("Malformed multipart form: a part's headers are not ended by "
                                   "a blank line");
            headerBlock = body.mid(at, headersEnd - at);
            contentStart = headersEnd + 4;
        }
        // The line end before a delimiter belongs to the delimiter, so content "ab\r\n--x" yields
        // "ab", while line ends within the content are kept.
        const qsizetype next = body.indexOf(innerDelimiter, contentStart);
        if (next < 0)
            return formProblem(
                "Malformed multipart form: the body ends before the closing boundary");
        FormPart part;
        if (const auto problem = readPartHeaders(headerBlock, part))
            return *problem;
        part.body = body.mid(contentStart, next - contentStart);
        parts.append(std::move(part));
        at = next + 2;
    }
}

} // namespace localbackend
