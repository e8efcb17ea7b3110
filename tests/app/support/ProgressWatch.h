// The progress windows a step shows, watched from the event loop that the shown window runs:
// every step counts as long while it is watched.
#pragma once

#include <QString>
#include <functional>
#include <set>
#include <utility>

// The caption and bar maximum (0: a busy bar) of every progress window that showed while `step`
// ran; afterwards no progress window is left.
std::set<std::pair<QString, int>> progressShownDuring(const std::function<void()>& step);
