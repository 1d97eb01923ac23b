/*
 * Converts between commands, their values and keys, and the text a person reads or types. Labels
 * are reduced to words with single spaces, so that menu line breaks and letter case do not matter
 * when FindCommand and FindCommandValue compare them with given text. CommandKeysText builds on
 * KeyName and the menu order to show which keys really reach a command.
 */
#include "ui/command_labels.h"

#include <charconv>
#include <cstdio>

#include "ui/commands.h"
#include "ui/menu.h"
#include "ui/text.h"

namespace {

// Blanks between words: the menu's line breaks join lines as a space does.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == kLineBreak; }

// Changes A to Z only and maps one char to one char, which lets SameWords compare lengths first.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The words of `text` separated by one space, without blanks at either end.
std::string JoinWords(std::string_view text)
{
    std::string words;
    bool gap = false;
    for (char c : text) {
        if (IsBlank(c)) {
            // A gap counts only once a word has begun, and its space is written only when another
            // word follows; this drops blanks at both ends.
            gap = !words.empty();
            continue;
        }
        if (gap)
            words += ' ';
        gap = false;
        words += c;
    }
    return words;
}

// `given` names `name` when their words are equal, in either letter case.
bool SameWords(std::string_view given, std::string_view name)
{
    const std::string a = JoinWords(given), b = JoinWords(name);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

}  // namespace

std::string CommandLabel(int command) { return JoinWords(GetCommandText(command).label); }

std::string CommandValueLabel(int command, uint8_t index)
{
    return JoinWords(CommandValueText(command, index));
}

bool CommandValuesHaveNames(int command)
{
    const CommandText& c = GetCommandText(command);
    for (int v = 0; v < c.valueCount; ++v)
        if (!CommandValueLabel(command, uint8_t(v)).empty())
            return true;
    return false;
}

int FindCommand(std::string_view text)
{
    for (int n = 1; n <= kCommandCount; ++n) {
        const CommandText& c = GetCommandText(n);
        // The lowest matching number wins. Without the test for an empty heading, blank text would
        // match a command that has none.
        if (SameWords(text, c.label) || (!c.heading.empty() && SameWords(text, c.heading)))
            return n;
    }
    return 0;
}

int FindCommandValue(int command, std::string_view text)
{
    const int count = GetCommandText(command).valueCount;
    // Values without names are chosen by number. The whole text must be one decimal number below
    // count: with 3 values, " 2 " gives 2, while "3", "-1" and "2x" give -1.
    if (!CommandValuesHaveNames(command)) {
        const std::string number = JoinWords(text);
        int value = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        const bool whole = ec == std::errc() && end == number.data() + number.size();
        return whole && value >= 0 && value < count ? value : -1;
    }
    for (int v = 0; v < count; ++v)
        if (SameWords(text, CommandValueText(command, uint8_t(v))))
            return v;
    return -1;
}

std::string KeyName(uint8_t code)
{
    if (code >= key::kF1 && code <= key::kF12)
        return "F" + std::to_string(code - key::kF1 + 1);
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return std::string{'\'', char(code), '\''};
    switch (code) {
    case key::kSpace: return "Space";
    case key::kTab: return "Tab";
    case key::kPause: return "Pause";
    case key::kNumpadPlus: return "numpad +";
    case key::kNumpadMinus: return "numpad -";
    case key::kImeOn:
    case key::kImeAccept: return "IME";
    default: break;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", code);
    return hex;
}

std::string CommandKeysText(int command)
{
    std::string text;
    const uint8_t* keys = GetCommandText(command).keys;
    for (int k = 0; k < 2; ++k) {
        if (keys[k] == 0)
            continue;
        std::string name = KeyName(keys[k]);
        if (k == 1 && name == KeyName(keys[0]))
            continue;  // the two IME codes read the same
        // The key chooses the first item of the menu that records it (as CommandKey does).
        int taker = 0;
        // Stops at the first item in menu order that has the key in either slot. If that is
        // another command, the name goes in parentheses: the key is recorded here but chooses the
        // other one.
        for (uint16_t n : kMenuOrder) {
            const uint8_t* other = GetCommandText(n).keys;
            if (other[0] == keys[k] || other[1] == keys[k]) {
                taker = n;
                break;
            }
        }
        if (taker != command)
            name = "(" + name + ")";
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "none" : text;
}
