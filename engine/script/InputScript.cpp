/*
 * Turns the text of an input script into ScriptStep values, and a step back into a line for the
 * log. ParseInputScript cuts the text into lines, Words splits a line into words, and ParseLine
 * picks the command, checks its arguments and fills the step. The first fault throws
 * InputScriptError, so a caller gets the whole script or nothing. No state is kept between calls
 * except the constant command table.
 */
#include "engine/script/InputScript.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace ta {
namespace {

using Kind = ScriptStep::Kind;

// Words split at blanks; "double quotes" keep blanks, with \" and \\ inside them.
std::vector<std::string> Words(std::string_view line, int number) {
    std::vector<std::string> words;
    size_t i = 0;
    // Each turn skips blanks and takes one word, until the line or its readable part ends.
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // A # starts a comment only where a word could start: a#b is one word, and "#1" in quotes
        // keeps its sign.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        // Quotes count only at the start of a word; in ab"c the quote is an ordinary character.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash before another character stays as it is: "a\"b" gives a"b, while
                // "a\n" keeps both the backslash and the n.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                word += c;
            }
            if (!closed) throw InputScriptError("line " + std::to_string(number) + ": a quote is not closed");
            // Without this check, "a"b would quietly become two words.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t')
                throw InputScriptError("line " + std::to_string(number) + ": a blank must follow a closing quote");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        // An empty pair of quotes still adds a word, so type "" has its one argument.
        words.push_back(std::move(word));
    }
    return words;
}

// One split line with its number, so that each check can name the line it fails on. The methods
// count on at least one word, the command at index 0; ParseInputScript drops lines without words
// before they get here.
struct Line {
    int number;
    std::vector<std::string> words;

    [[noreturn]] void Fail(const std::string& what) const {
        throw InputScriptError("line " + std::to_string(number) + ": " + what);
    }
    void Expect(size_t least, size_t most, const char* usage) const {
        // The command itself is not an argument: click 10 20 has three words and two arguments.
        const size_t args = words.size() - 1;
        if (args < least || args > most) Fail(std::string("usage: ") + usage);
    }
    double Number(size_t index, const char* what) const {
        const std::string& w = words.at(index);
        char* end = nullptr;
        const double value = std::strtod(w.c_str(), &end);
        // strtod stops at the first character it cannot use, so end must have reached the end of
        // the word: 1.5s is refused. The finite test refuses inf, nan and overflowing values such
        // as 1e999.
        if (w.empty() || *end != '\0' || !std::isfinite(value) || value < 0)
            Fail(std::string(what) + " must be a number of 0 or more, not \"" + w + "\"");
        return value;
    }
    void Key(size_t index, ScriptStep& step) const {
        const std::string& name = words.at(index);
        // Both tables are SDL's own and need no video: the keys of a US layout.
        step.scancode = SDL_GetScancodeFromName(name.c_str());
        step.keycode = SDL_GetKeyFromName(name.c_str());
        // Both codes must be known, because the key events sent later carry the scancode and the
        // keycode.
        if (step.scancode == SDL_SCANCODE_UNKNOWN || step.keycode == SDLK_UNKNOWN)
            Fail("no key is named \"" + name + "\" (SDL's key names: A, Space, Return, Left, F1, ...)");
        // SDL finds names regardless of case; storing its own spelling makes space appear as Space
        // in the log.
        step.name = SDL_GetScancodeName(step.scancode);
    }
};

// With folder "tests", shots/a.png becomes tests/shots/a.png. With an empty folder the path stays
// relative to the working directory.
std::filesystem::path InFolder(const std::string& file, const std::filesystem::path& folder) {
    const std::filesystem::path path(file);
    return path.is_absolute() ? path : folder / path;
}

// Builds the step for one line. Expect runs before the words are read by index, so in.words[1] and
// the optional third word are known to exist where they are used.
ScriptStep ParseLine(const Line& in, const std::filesystem::path& folder) {
    static const std::map<std::string, Kind, std::less<>> kinds = {
        {"click", Kind::Click},       {"keydown", Kind::KeyDown},   {"keyup", Kind::KeyUp},
        {"key", Kind::Key},           {"hold", Kind::Hold},         {"type", Kind::Type},
        {"wait", Kind::Wait},         {"wait-for", Kind::WaitFor},  {"wait-text", Kind::WaitText},
        {"wait-gone", Kind::WaitGone}, {"wait-file", Kind::WaitFile},
        {"screenshot", Kind::Screenshot}, {"quit", Kind::Quit},
    };
    const std::string& command = in.words.front();
    // Commands match exactly, case included: Click is unknown.
    auto it = kinds.find(command);
    if (it == kinds.end()) in.Fail("unknown command \"" + command + "\"");
    ScriptStep step;
    step.kind = it->second;
    step.line = in.number;
    switch (step.kind) {
        case Kind::Click:
            in.Expect(1, 2, "click NAME | click X Y");
            // The word count alone tells the two forms apart. A name with a blank therefore needs
            // quotes: click Play Button is read as coordinates and fails on x.
            if (in.words.size() == 3) {
                step.atPoint = true;
                step.x = static_cast<float>(in.Number(1, "x"));
                step.y = static_cast<float>(in.Number(2, "y"));
            } else {
                step.name = in.words[1];
            }
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
        case Kind::Key:
            in.Expect(1, 1, "key|keydown|keyup KEY");
            in.Key(1, step);
            break;
        case Kind::Hold:
            in.Expect(2, 2, "hold KEY SECONDS");
            in.Key(1, step);
            // 0 is accepted and gives a press and release in the same frame.
            step.seconds = in.Number(2, "the time");
            break;
        case Kind::Type:
            in.Expect(1, 1, "type TEXT (in quotes when it has blanks)");
            step.text = in.words[1];
            break;
        case Kind::Wait:
            in.Expect(1, 1, "wait SECONDS");
            step.seconds = in.Number(1, "the time");
            break;
        case Kind::WaitFor:
        case Kind::WaitText:
            in.Expect(1, 2, "wait-for NAME [SECONDS] | wait-text TEXT [SECONDS]");
            (step.kind == Kind::WaitFor ? step.name : step.text) = in.words[1];
            // A given time-out of 0 means the condition is looked at once; without one,
            // kScriptWaitTimeout (30 s) holds.
            step.seconds = in.words.size() == 3 ? in.Number(2, "the time-out") : kScriptWaitTimeout;
            break;
        case Kind::WaitGone:
            in.Expect(1, 2, "wait-gone NAME [SECONDS]");
            step.name = in.words[1];
            step.seconds = in.words.size() == 3 ? in.Number(2, "the time-out") : kScriptWaitTimeout;
            break;
        case Kind::WaitFile:
            in.Expect(1, 2, "wait-file FILE [SECONDS]");
            // The awaited file is taken from the script's folder too, just like screenshot files.
            step.file = InFolder(in.words[1], folder);
            step.seconds = in.words.size() == 3 ? in.Number(2, "the time-out") : kScriptWaitTimeout;
            break;
        case Kind::Screenshot:
            in.Expect(1, 1, "screenshot FILE");
            step.file = InFolder(in.words[1], folder);
            break;
        case Kind::Quit:
            in.Expect(0, 0, "quit");
            break;
    }
    return step;
}

}  // namespace

std::vector<ScriptStep> ParseInputScript(std::string_view text, const std::filesystem::path& folder) {
    std::vector<ScriptStep> steps;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break leaves text empty and ends the loop. A break at the
        // very end adds no further line: "quit\n" is one line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines are counted too, so the numbers in errors and in the log match a
        // text editor's.
        ++number;
        // Files with Windows line ends leave a carriage return here, which would otherwise become
        // part of the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Line parsed{number, Words(line, number)};
        if (!parsed.words.empty()) steps.push_back(ParseLine(parsed, folder));
    }
    return steps;
}

std::vector<ScriptStep> LoadInputScript(const std::filesystem::path& file) {
    // Binary mode passes the bytes on unchanged; ParseInputScript deals with the line ends itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw InputScriptError("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    // The parser only views this temporary string, which lives until the call is over; the steps
    // hold their own copies. An empty file gives an empty list.
    return ParseInputScript(text.str(), file.parent_path());
}

// Times are written out even when the script left them out: wait-for Menu reads as wait-for "Menu"
// 30.
std::string Describe(const ScriptStep& step) {
    auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    // A stream prints 1 and 0.5, where std::to_string would print 1.000000 and 0.500000.
    auto seconds = [](double s) {
        std::ostringstream out;
        out << s;
        return out.str();
    };
    switch (step.kind) {
        case Kind::Click:
            return step.atPoint ? "click " + seconds(step.x) + " " + seconds(step.y) : "click " + quoted(step.name);
        case Kind::KeyDown: return "keydown " + step.name;
        case Kind::KeyUp: return "keyup " + step.name;
        case Kind::Key: return "key " + step.name;
        case Kind::Hold: return "hold " + step.name + " " + seconds(step.seconds);
        case Kind::Type: return "type " + quoted(step.text);
        case Kind::Wait: return "wait " + seconds(step.seconds);
        case Kind::WaitFor: return "wait-for " + quoted(step.name) + " " + seconds(step.seconds);
        case Kind::WaitText: return "wait-text " + quoted(step.text) + " " + seconds(step.seconds);
        case Kind::WaitGone: return "wait-gone " + quoted(step.name) + " " + seconds(step.seconds);
        case Kind::WaitFile: return "wait-file " + step.file.string() + " " + seconds(step.seconds);
        case Kind::Screenshot: return "screenshot " + step.file.string();
        case Kind::Quit: return "quit";
    }
    // Reached only by a kind outside the enum, since each case above returns.
    return "?";
}

}  // namespace ta
