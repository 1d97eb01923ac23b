#pragma once
// Long operations announce themselves with a short text before they start ("Calculating
// edges .."). They report through this sink: the App's sink writes the status line and
// paints at once; tests capture the texts; batch modes may ignore them.
#include <string_view>

class Progress {
public:
    virtual void Show(std::string_view text) = 0;

protected:
    ~Progress() = default;
};

// A sink that drops every text.
class NullProgress final : public Progress {
public:
    void Show(std::string_view) override {}
};
