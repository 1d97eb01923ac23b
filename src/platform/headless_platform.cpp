/*
 * Stands in for a desktop in runs without one: dialog answers and events come off the front of
 * queues the caller fills, and messages are kept in a list.
 */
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
    // Queued events go first; an unset eventSource yields false here instead of being called.
    if (events.empty())
        return eventSource && eventSource(event);
    event = std::move(events.front());
    events.pop_front();
    return true;
}

void HeadlessPlatform::PushKey(uint32_t keyCode, uint8_t held)
{
    WindowEvent e;
    e.kind = EventKind::kKeyDown;
    e.key = keyCode;
    e.mods = held;
    events.push_back(std::move(e));
}
