#pragma once

#include "engine/MainProcessor.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace tep::bench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

// The message manager and the start-up tables, made once for the whole run as the program does.
void initialiseOnce();

// Builds a chain into a new main processor before it is prepared.
using ChainBuilder = std::function<void (common::MainProcessor&)>;
// Runs once the processor is prepared (e.g. to attach a view to a unit's processor).
using AfterPrepare = std::function<void (common::MainProcessor&)>;
// Runs before every timed block (e.g. to repeat an action of an editor).
using BeforeEachBlock = std::function<void (common::MainProcessor&)>;

// Registers "mainProcessorBlock/<name>/<channels>": one 64-frame device block (device blocks of
// 64, so exactly one engine block a call) of noise at -12 dBFS through the whole main processor at
// 48 kHz, after 2000 blocks past the start-up fades, with a real-time-factor counter. Call from a
// static initialiser.
bool registerChainBenchmark (const char* name, ChainBuilder build, std::initializer_list<int> channelCounts,
                             AfterPrepare afterPrepare = {}, BeforeEachBlock beforeEachBlock = {});

// Inserts a unit of the type at the end of the chain and returns its document.
Document& insertUnit (common::MainProcessor& processor, const ModuleDescription& description);
// Sets each parameter to 1 (switches on).
void switchOn (Document& document, const std::vector<juce::Identifier>& ids);
// Sets a parameter to a plain value.
void setValue (Document& document, const juce::Identifier& id, float value);

template <typename Ids>
std::vector<juce::Identifier> allOf (const Ids& ids)
{
    return { std::begin (ids), std::end (ids) };
}

// Each unit type at full load (every voice on), for its own row and for the chain of every unit.
void insertBandUnit (common::MainProcessor&);
void insertCombUnit (common::MainProcessor&);
void insertGainUnit (common::MainProcessor&);
void insertGenUnit (common::MainProcessor&);
void insertPlayUnit (common::MainProcessor&);
void insertPitchUnit (common::MainProcessor&);
void insertTimeUnit (common::MainProcessor&);
// After prepare: until every play unit's file is loaded.
void waitForPlaySources (common::MainProcessor&);

} // namespace tep::bench
