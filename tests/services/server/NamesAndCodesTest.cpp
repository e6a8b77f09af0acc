/*
 * Checks the texts that players see or type: join codes, player names, lobby names and the stored
 * form of a name with its number. Join codes are tested from the alphabet through generation to
 * the matching of typed input. Names go through a table in which each refused one must give a
 * message containing a certain phrase, so the wording of those messages is part of what is tested.
 */
#include <gtest/gtest.h>

#include <set>

#include "services/server/JoinCode.h"
#include "services/server/PlayerName.h"

namespace ta::services {
namespace {

TEST(JoinCode, AlphabetLeavesOutLookAlikes) {
    const std::set<char> letters(kJoinCodeAlphabet.begin(), kJoinCodeAlphabet.end());
    // A set drops duplicates, so equal sizes mean that no letter occurs twice in the alphabet.
    EXPECT_EQ(letters.size(), kJoinCodeAlphabet.size());
    for (char c : {'I', 'L', 'O', '0', '1'}) EXPECT_FALSE(letters.contains(c)) << c;
    for (char c : letters) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '9')) << c;
}

TEST(JoinCode, NewCodesUseTheWholeAlphabet) {
    std::set<char> seen;
    // The ranges checked above leave at most 23 letters and 8 digits. If draws are even, 500 codes
    // of 6 give 3000 of them, and the chance of missing a given symbol is about (30/31)^3000, too
    // small to make the test flaky.
    for (int i = 0; i < 500; ++i) {
        const std::string code = NewJoinCode();
        ASSERT_EQ(code.size(), kJoinCodeLength);
        EXPECT_EQ(NormaliseJoinCode(code), code);
        seen.insert(code.begin(), code.end());
    }
    EXPECT_EQ(seen.size(), kJoinCodeAlphabet.size());
}

TEST(JoinCode, TypedCodesMatchWithoutRegardToCase) {
    // Only case is forgiven. A look-alike such as O or 1 is refused rather than mapped to another
    // symbol, and so are a space and a wrong length.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"K7MPQ2", "K7MPQ2"},     {"k7mpq2", "K7MPQ2"},      {"k7MpQ2", "K7MPQ2"},
        {"K7MPQ", std::nullopt},  {"K7MPQ22", std::nullopt}, {"K7MPQO", std::nullopt},
        {"K7MPQ1", std::nullopt}, {"K7MP 2", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& [typed, expected] : cases) EXPECT_EQ(NormaliseJoinCode(typed), expected) << typed;
}

TEST(PlayerName, RefusesEmptyLongControlFormatAndWhiteSpaceNames) {
    struct Case {
        std::string name;
        const char* refusal;  // a part of the message, or nullptr when accepted
    };
    // The name with a NUL inside passes its length of 8, since a plain literal would end at the
    // NUL and test just "Tank". When adding cases, note that a \x escape swallows every hex digit
    // after it, so a following letter from a to f needs a separate literal.
    const std::vector<Case> cases = {
        {"Tank", nullptr},
        {"Bob');DROP/**/TABLE/**/players;--", nullptr},
        {std::string(50, 'x'), nullptr},
        {"\xC3\xA9" + std::string(49, 'x'), nullptr},  // 50 characters, 51 bytes
        {"\xE6\x88\xA6\xE8\xBB\x8A", nullptr},         // CJK
        {"", "empty"},
        {std::string(51, 'x'), "at most 50"},
        {"Big Tank", "white space"},
        {"Tank\xC2\xA0One", "white space"},      // no-break space
        {"Tank\xE3\x80\x80One", "white space"},  // ideographic space
        {"Tank\tOne", "control"},
        {"Tank\nOne", "control"},
        {std::string("Tank\0One", 8), "control"},
        {"Tank\x7F", "control"},
        {"Tank\xC2\x85", "control"},  // NEL
        {"Tank\xE2\x80\xA8One", "control"},  // line separator (Zl)
        {"Tank\xE2\x80\xA9One", "control"},  // paragraph separator (Zp)
        {"Ta\xE2\x80\x8Bnk", "format"},       // zero-width space
        {"Tank\xE2\x80\xAEknaT", "format"},   // right-to-left override
        {"Tank\xEF\xBB\xBF", "format"},       // byte order mark
        {"Tank\xC2\xAD", "format"},            // soft hyphen
        {"Tank\xF3\xA0\x80\x81", "format"},  // language tag
        {"Tank\xE2\x80\x8A", "white space"},  // hair space: white space, not a format character
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", nullptr},  // Arabic letters
        {"Tank\xFF", "UTF-8"},
        {"Tank\xC3", "UTF-8"},
        {"\xC0\xAF", "UTF-8"},  // overlong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = CheckPlayerName(c.name);
        if (!c.refusal) {
            // The message is streamed only when the expectation fails, which is when problem holds
            // a value to dereference.
            EXPECT_FALSE(problem) << *problem;
        } else {
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(c.refusal), std::string::npos) << *problem;
        }
    }
    // Lobby names follow looser rules than player names: an ordinary space is accepted. Empty
    // names and one of 101 characters are refused.
    EXPECT_FALSE(CheckLobbyName("Friday night"));
    EXPECT_TRUE(CheckLobbyName("Friday\xE2\x80\xA8night")) << "a line separator is no space in a lobby name";
    EXPECT_TRUE(CheckLobbyName("Friday\xE2\x80\xAEnight"));
    EXPECT_TRUE(CheckLobbyName(""));
    EXPECT_TRUE(CheckLobbyName(std::string(101, 'x')));
}

TEST(PlayerName, StoredFormAddsAHashAndFourDigits) {
    EXPECT_EQ(StoredPlayerName("Tank", 4821), "Tank#4821");
    EXPECT_EQ(StoredPlayerName("Tank", 7), "Tank#0007");
    // Without a number the store form picks its own digits, so many results are checked for shape:
    // 5 characters of "Tank#" and 4 digits make 9, leading zeros included.
    for (int i = 0; i < 50; ++i) {
        const std::string stored = StoredPlayerName("Tank");
        ASSERT_EQ(stored.size(), 9u);
        EXPECT_EQ(stored.substr(0, 5), "Tank#");
        EXPECT_EQ(stored.find_first_not_of("0123456789", 5), std::string::npos) << stored;
    }
}

}  // namespace
}  // namespace ta::services
