/*
 * Cuts a message's markup down to a short list of tags in one left-to-right pass. TCleaner keeps a
 * read position in the input, the output, and a stack of the kept elements still open. run copies
 * the text up to each "<" with its specials escaped, then hands the "<" to markup. markup skips
 * comments and declarations, turns a start tag into a kept tag or nothing, and closes elements on
 * an end tag. Kept tags are pushed as they are written and popped as their end tags are written,
 * and whatever is still open at the end is closed, so every tag written is matched.
 */
#include "online/NewsHtml.h"

#include <QLatin1StringView>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace {

using namespace NewsHtml;

// A tag a message may hold, with the one attribute it keeps.
struct TTagRule {
    // Compared case-insensitively with the tag's name, and written in this lower-case form, so
    // "<B>" comes out as "<b>".
    QLatin1StringView name;
    // The only attribute copied to the output; every other attribute on the tag is read and
    // dropped.
    QLatin1StringView attribute; // empty: none
    // An empty element is written but never pushed on the stack of open elements, so it takes no
    // end tag and no depth.
    bool empty;                  // no contents and no closing tag
};

using namespace Qt::Literals::StringLiterals;

// keptTag hands out pointers into this array, and the open stack and endTag compare elements by
// those pointers, so "</B>" closes an element opened as "<b>".
const TTagRule KeptTags[] = {
    {"b"_L1, {}, false},        {"strong"_L1, {}, false},   {"i"_L1, {}, false},
    {"em"_L1, {}, false},       {"u"_L1, {}, false},        {"br"_L1, {}, true},
    {"p"_L1, {}, false},        {"a"_L1, "href"_L1, false}, {"font"_L1, "color"_L1, false},
    {"img"_L1, "src"_L1, true},
};
// Tags whose contents are not text to show: they go with the tag.
const QLatin1StringView HiddenContents[] = {"script"_L1,   "style"_L1, "title"_L1,
                                            "textarea"_L1, "xmp"_L1,   "template"_L1};

// Longer tag names are none of the above.
constexpr qsizetype MaxNameChars = 16;
// An attribute value longer than this is dropped with its attribute.
constexpr qsizetype MaxValueChars = 2048;
// "&" and up to this many characters before ";" can make an entity.
constexpr qsizetype MaxEntityChars = 32;
// Numeric references above this, the last Unicode code point, are not kept as entities.
constexpr char32_t LastCodePoint = 0x10FFFF;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

const TTagRule* keptTag(QStringView name)
{
    for (const TTagRule& rule : KeptTags)
        if (name.compare(rule.name, Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

bool hidesContents(QStringView name)
{
    return std::any_of(
        std::begin(HiddenContents), std::end(HiddenContents),
        [name](QLatin1StringView hidden) { return name.compare(hidden, Qt::CaseInsensitive) == 0; });
}

// The length of a well-formed character reference at the start of text
// ("&amp;", "&#233;", "&#xE9;"), 0 when there is none.
qsizetype entityLength(QStringView text)
{
    // Only the first MaxEntityChars + 2 characters are searched for ";", so each "&" costs a
    // bounded amount and the pass stays linear; a ";" at index 1 ("&;") or none in reach gives no
    // entity.
    const qsizetype semicolon = text.left(MaxEntityChars + 2).indexOf(u';');
    if (semicolon < 2)
        return 0;
    // The reference without "&" and ";": for "&amp;" the semicolon is at 4, the body is "amp", and
    // 5 is returned.
    const QStringView body = text.mid(1, semicolon - 1);
    if (body.startsWith(u'#')) {
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const QStringView digits = body.mid(hex ? 2 : 1);
        // At most 6 hexadecimal or 7 decimal digits, so the value fits in a uint before the range
        // check.
        if (digits.isEmpty() || digits.size() > (hex ? 6 : 7))
            return 0;
        bool ok = false;
        const uint value = digits.toUInt(&ok, hex ? 16 : 10);
        const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
        // Zero, surrogates and values past the last code point are refused; "&#xE9;" has body
        // "#xE9" and value 233, and gives 6.
        return ok && value != 0 && value <= LastCodePoint && !surrogate ? semicolon + 1 : 0;
    }
    // A named reference must start with a letter and hold only letters and digits; the name is not
    // looked up, so "&foo1;" is kept as written.
    if (!isAsciiLetter(body[0]))
        return 0;
    const bool alphanumeric =
        std::all_of(body.begin(), body.end(), [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); });
    return alphanumeric ? semicolon + 1 : 0;
}

// A colour the font may take: "#" and 3 or 6 hexadecimal digits, or a name.
bool isColour(QStringView value)
{
    const auto all = [](QStringView text, auto test) { return std::all_of(text.begin(), text.end(), test); };
    if (value.startsWith(u'#')) {
        const QStringView digits = value.mid(1);
        // "#fff" and "#00ff00" pass, "#ff" and "#ggg" do not; a letter passes only when it is a to
        // f in either case.
        return (digits.size() == 3 || digits.size() == 6) && all(digits, [](QChar c) {
                   return isAsciiDigit(c) || (isAsciiLetter(c) && c.toLower() <= u'f');
               });
    }
    constexpr qsizetype maxNameChars = 20;
    // Any name of 1 to 20 ASCII letters passes without being checked against a list of colours, so
    // "red" and "qqq" both do.
    return !value.isEmpty() && value.size() <= maxNameChars && all(value, isAsciiLetter);
}

// One pass over the markup, writing what is kept.
class TCleaner {
public:
    // The reservation is only a first guess; kept tags and entities can make the output longer
    // than it.
    explicit TCleaner(QStringView html) : in(html) { out.reserve(std::min(html.size(), MaxTextChars) + 64); }

    QString run()
    {
        // Once MaxTextChars characters of text are written, the rest of the input is dropped, tags
        // included.
        while (pos < in.size() && textChars < MaxTextChars) {
            const qsizetype lt = in.indexOf(u'<', pos);
            const qsizetype textEnd = lt < 0 ? in.size() : lt;
            appendText(in.mid(pos, textEnd - pos), false);
            pos = textEnd;
            if (pos < in.size())
                markup();
        }
        // Closes everything still open, so a message that never closes its "<b>" still ends with
        // "</b>".
        closeFrom(0);
        return out;
    }

private:
    QStringView in;
    qsizetype pos = 0;
    QString out;
    // The kept elements opened and not yet closed, outermost first; each entry points into
    // KeptTags.
    std::vector<const TTagRule*> open;
    int tags = 0;
    int pictures = 0;
    // Characters of text written; a kept entity counts as one.
    qsizetype textChars = 0;

    // Text with "<", ">" (and in a value, the quote) escaped; entities kept
    // when well formed, any other "&" escaped.
    void appendText(QStringView text, bool inValue)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Only text is cut; an attribute value is written whole once its tag is kept, since
            // its length is already bounded by MaxValueChars.
            if (!inValue && textChars >= MaxTextChars)
                return;
            const QChar c = text[i];
            if (c == u'<')
                out += "&lt;"_L1;
            else if (c == u'>')
                out += "&gt;"_L1;
            else if (c == u'"' && inValue)
                out += "&quot;"_L1;
            else if (c == u'&') {
                // The check sees only this run of text, so an entity cannot straddle a tag:
                // "&am<b>p;" writes "&amp;am" before the tag.
                const qsizetype length = entityLength(text.mid(i));
                if (length == 0) {
                    out += "&amp;"_L1;
                } else {
                    out += text.mid(i, length);
                    // Skips the rest of the entity; with the loop's own step, "&amp;x" moves i
                    // from 0 to 5, onto the "x".
                    i += length - 1;
                }
            } else {
                out += c;
            }
            if (!inValue)
                ++textChars;
        }
    }

    // At a "<": a comment, a declaration, an end tag, a start tag, or a plain "<".
    void markup()
    {
        const QStringView rest = in.mid(pos);
        if (rest.startsWith("<!--"_L1)) {
            // The search for "-->" starts after "<!--", so "<!-->" does not close itself; a
            // comment with no end hides the rest of the input.
            const qsizetype end = in.indexOf("-->"_L1, pos + 4);
            pos = end < 0 ? in.size() : end + 3;
        } else if (rest.startsWith("<!"_L1) || rest.startsWith("<?"_L1)) {
            const qsizetype end = in.indexOf(u'>', pos);
            pos = end < 0 ? in.size() : end + 1;
        } else if (rest.size() > 2 && rest[1] == u'/' && isAsciiLetter(rest[2])) {
            endTag();
        } else if (rest.size() > 1 && isAsciiLetter(rest[1])) {
            startTag();
        } else {
            // A "<" not followed by a letter, or by "/" and a letter, as in "a < b" or "<3", is
            // text and comes out as "&lt;".
            appendText(rest.left(1), false);
            ++pos;
        }
    }

    QStringView readName()
    {
        const qsizetype start = pos;
        while (pos < in.size() && (isAsciiLetter(in[pos]) || isAsciiDigit(in[pos])))
            ++pos;
        return in.mid(start, pos - start);
    }

    void skipSpaces()
    {
        while (pos < in.size() && isSpace(in[pos]))
            ++pos;
    }

    void endTag()
    {
        pos += 2;
        const QStringView name = readName();
        const qsizetype end = in.indexOf(u'>', pos);
        // Anything between the name and ">" is discarded; with no ">", the rest of the input goes.
        pos = end < 0 ? in.size() : end + 1;
        if (name.size() > MaxNameChars)
            return;
        const TTagRule* rule = keptTag(name);
        // Searched from the top, so the innermost open element of that kind is the one closed.
        const auto found = std::find(open.rbegin(), open.rend(), rule);
        if (rule && found != open.rend())
            closeFrom(open.size() - 1 - size_t(found - open.rbegin()));
    }

    // Reads the attributes up to the tag's ">"; the value of the one named
    // (null when absent or too long). False when the tag never ends.
    bool readAttributes(QLatin1StringView wanted, QStringView& value)
    {
        for (;;) {
            // Blanks and "/" between attributes are skipped, so "<br/>" and "<img src=x />" read
            // like their plain forms.
            while (pos < in.size() && (isSpace(in[pos]) || in[pos] == u'/'))
                ++pos;
            if (pos >= in.size())
                return false;
            if (in[pos] == u'>') {
                ++pos;
                return true;
            }
            const qsizetype nameStart = pos;
            while (pos < in.size() && !isSpace(in[pos]) && in[pos] != u'=' && in[pos] != u'>' &&
                   in[pos] != u'/')
                ++pos;
            // A name that stops at once, as on "=", would leave pos unmoved and the loop spinning;
            // stepping one character forces progress.
            if (pos == nameStart)
                ++pos; // a stray "=" or quote: skip it
            const QStringView name = in.mid(nameStart, pos - nameStart);
            skipSpaces();
            // An attribute without "=" has no value and is passed over.
            if (pos >= in.size() || in[pos] != u'=')
                continue;
            ++pos;
            skipSpaces();
            if (pos >= in.size())
                return false;
            QStringView attributeValue;
            if (in[pos] == u'"' || in[pos] == u'\'') {
                // A quoted value runs to the next quote of the same kind and may hold ">"; an
                // unclosed quote counts as a tag that never ends.
                const qsizetype close = in.indexOf(in[pos], pos + 1);
                if (close < 0)
                    return false;
                attributeValue = in.mid(pos + 1, close - pos - 1);
                pos = close + 1;
            } else {
                const qsizetype start = pos;
                // An unquoted value ends at a blank or ">", so a "/" stays in it, as in href=a/b.
                while (pos < in.size() && !isSpace(in[pos]) && in[pos] != u'>')
                    ++pos;
                attributeValue = in.mid(start, pos - start);
            }
            // When the wanted attribute appears twice, the later one wins; an over-long one clears
            // the value, which drops the attribute.
            if (!wanted.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
                value = attributeValue.size() <= MaxValueChars ? attributeValue.trimmed() : QStringView();
        }
    }

    void startTag()
    {
        ++pos;
        const QStringView name = readName();
        const TTagRule* rule = name.size() <= MaxNameChars ? keptTag(name) : nullptr;
        QStringView value;
        // A dropped tag wants no attribute, so its attributes are read only to find where it ends.
        if (!readAttributes(rule ? rule->attribute : QLatin1StringView(), value)) {
            pos = in.size(); // a tag that never ends hides the rest
            return;
        }
        if (!rule) {
            // "<script>x</script>" loses its "x": pos jumps to "</script", which endTag then drops
            // as a tag with no rule; with no end tag, the rest of the input goes.
            if (name.size() <= MaxNameChars && hidesContents(name)) {
                const qsizetype end = in.indexOf(u"</"_s + name.toString(), pos, Qt::CaseInsensitive);
                pos = end < 0 ? in.size() : end;
            }
            return;
        }
        keep(*rule, value);
    }

    void keep(const TTagRule& rule, QStringView value)
    {
        // Past MaxTags the tag is dropped but the text after it stays, since run goes on.
        if (tags >= MaxTags)
            return;
        const bool picture = rule.name == "img"_L1;
        // A picture with no address, or one beyond MaxPictures, is dropped without counting toward
        // either limit.
        if (picture && (value.isEmpty() || pictures >= MaxPictures))
            return;
        // A font with an unusable colour is kept without its attribute rather than dropped.
        if (rule.name == "font"_L1 && !isColour(value))
            value = {};
        if (!rule.empty) {
            // A paragraph or a link ends the one still open, as in HTML.
            const bool single = rule.name == "p"_L1 || rule.name == "a"_L1;
            const auto same = std::find(open.begin(), open.end(), &rule);
            // For "<p>a<p>b" the second "<p>" first writes "</p>", giving "<p>a</p><p>b"; anything
            // opened inside the first is closed with it.
            if (single && same != open.end())
                closeFrom(size_t(same - open.begin()));
            // Checked after that closing, which may have freed room; with MaxDepth elements open,
            // the tag is dropped and not counted.
            if (open.size() >= size_t(MaxDepth))
                return;
            open.push_back(&rule);
        }
        ++tags;
        pictures += picture ? 1 : 0;
        out += u'<';
        out += rule.name;
        // Tags without a kept attribute always have an empty value here, since readAttributes sets
        // it only for a wanted name.
        if (!value.isEmpty()) {
            out += u' ';
            out += rule.attribute;
            out += "=\""_L1;
            // Written in value mode, so a quote becomes "&quot;" and cannot end the attribute
            // early.
            appendText(value, true);
            out += u'"';
        }
        out += u'>';
    }

    // Closes the open elements from the index up.
    void closeFrom(size_t index)
    {
        while (open.size() > index) {
            out += "</"_L1;
            out += open.back()->name;
            out += u'>';
            open.pop_back();
        }
    }
};

} // namespace

// A fresh TCleaner for each call, so no counts or open elements carry over from one message to the
// next.
QString CleanNewsHtml(const QString& html)
{
    return TCleaner(html).run();
}
