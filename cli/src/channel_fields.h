// An output's settings by field name: the names of ChannelConfig and of the
// profile files, their values in words and numbers, and the ranges the
// desktop program's controls keep them in.
#pragma once

#include <QJsonObject>
#include <string>
#include <vector>

#include "vantorlib.h"

namespace vantorctl {

// In the order people read them.
const std::vector<std::string>& channel_field_names();

// Applies "name=value" to config and names the field; an empty result, or
// what is wrong with the assignment (a malformed value, or one beyond the
// range of the desktop program's control for it).
std::string apply_channel_assignment(const std::string& assignment, ChannelConfig* config,
                                     std::string* field);

// Empty when field's value in config lies within that range, else a
// refusal naming field, value and limit.
std::string range_refusal(const std::string& field, const ChannelConfig& config);

// Two outputs on one trigger input fire on one edge: the first generation
// keeps a single edge per input, and the desktop program keeps them in
// step.  Empty when output's settings agree with the other output's, else
// the refusal.
std::string edge_conflict(uint8_t output, const ChannelConfig& config, const ChannelConfig& other);

// The value as set takes it ("1.5", "100", "rising" for trigger 1 ...).
std::string field_value_text(const std::string& field, const ChannelConfig& config);
// The unit shown after the value, "" for none.
const char* field_unit(const std::string& field);

// The desktop program's Setup mode: the constant low output for aligning
// optics, kept as a test-mode record of fixed figures with the trigger
// source and edge as they were.
ChannelConfig setup_record(ChannelConfig config);
bool is_setup_record(const ChannelConfig& config);
// "mode=setup" in any letter case: it sets the figures of its own.
bool is_setup_assignment(const std::string& assignment);

// The same names and numbers as a profile file and as set takes them.
QJsonObject record_json(uint8_t output, const ChannelConfig& config);

const char* mode_name(uint8_t mode);     // "pulsed", "train", "continuous", "test", "unknown"
const char* input_name(uint8_t input);   // "none", "1", "2", "unknown"
const char* edge_name(uint8_t trigger);  // "rising", "falling"

// The shortest decimal that reads back as the same float: 0.1f is "0.1".
std::string float_text(float value);
// As a double holding that decimal, so that JSON shows 0.1 too.
double float_as_decimal(float value);

}  // namespace vantorctl
