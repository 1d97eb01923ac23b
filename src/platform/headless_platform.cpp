#include "platform/headless_platform.h"

#include <cstdio>

std::optional<std::string> HeadlessPlatform::ChooseFileToOpen(std::span<const FileFilter>)
{
    if (openAnswers.empty())
        return std::nullopt;
    std::optional<std::string> answer = std::move(openAnswers.front());
    openAnswers.pop_front();
    return answer;
}

void HeadlessPlatform::ShowMessage(std::string_view text)
{
    messages.emplace_back(text);
    if (echoMessages)
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

bool HeadlessPlatform::PollEvent(WindowEvent& event)
{
    if (events.empty())
        return eventSource && eventSource(event);
    event = std::move(events.front());
    events.pop_front();
    return true;
}
