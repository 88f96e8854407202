// The registry of the program's built-in rule scripts: the 99 scripts in their fixed order.
//
// The conversion thread builds one for every channel it converts, finds the script that the
// channel's voice names and hands its lines to the engine (handOverRuleLines), then destroys it.
// A script's text is read when its lines are first asked for (RuleFile), so building the
// registry reads none of the 99 texts and a conversion reads only the script it hands over.
#pragma once

#include "rules/RuleFile.h"

#include <QByteArray>

#include <array>
#include <functional>
#include <memory>
#include <vector>

inline constexpr int RuleFileCount = 99;

// The scripts' names in registry order.
extern const std::array<const char*, RuleFileCount> RuleFileNames;

class RuleFileList {
public:
    // The script text of a name (lines ended by LF).
    using TextSource = std::function<QByteArray(const char* name)>;

    // The scripts built from the program's constant text.
    RuleFileList();
    // The scripts built from another source (tests).
    explicit RuleFileList(const TextSource& source);

    int GetCount() const { return int(m_files.size()); }
    // Script 0..98; null outside.
    const RuleFile* Get(int index) const;
    // The first script whose name equals name exactly (length and bytes); null when none does.
    const RuleFile* Find(const QByteArray& name) const;

private:
    std::vector<std::unique_ptr<RuleFile>> m_files;
};

// The constant text of a built-in script, lines ended by LF; empty for a name not in the registry.
QByteArray builtInRuleText(const char* name);

// The engine's side of the hand-over: the library interface's rule-line calls.
class RuleLineSink {
public:
    virtual ~RuleLineSink() = default;
    virtual void ClearRuleLines() = 0;
    // line holds length bytes, the last of them the terminating zero.
    virtual void AddRuleLine(const char* line, int length) = 0;
    virtual int GetRuleLineCount() = 0;
};

// Adds every line of file in order, each with its terminating zero counted, and returns the
// engine's line count. The caller clears the engine's lines first: it clears them also for a
// voice whose script is missing.
int handOverRuleLines(const RuleFile& file, RuleLineSink& sink);
