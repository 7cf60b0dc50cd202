#include "command_table.h"

namespace linkwerk {
namespace {

// Several opcodes have no export; they stay so that the controller's answers
// to them are still framed correctly.  Order matters only for the search,
// which takes the first match.
constexpr CommandLengths kCommands[kCommandCount] = {
    {0x00, 50, 50},  {0x01, 0, 20},   {0x02, 0, 2},    {0x03, 1, 0},    {0x04, 2, 0},
    {0x05, 6, 4},    {0x20, 3, 0},    {0x21, 1, 2},    {0x24, 1, 2},    {0x25, 1, 4},
    {0x40, 2, 0},    {0x41, 1, 1},    {0x42, 1, 1},    {0x50, 6, 0},    {0x51, 4, 2},
    {0x52, 118, 0},  {0x53, 6, 112},  {0x54, 118, 0},  {0x55, 6, 112},  {0x56, 4, 0},
    {0x80, 9, 0},    {0x81, 1, 9},    {0x82, 3, 0},    {0x83, 1, 3},    {0x84, 5, 0},
    {0x85, 1, 4},    {0x86, 4, 0},    {0x87, 0, 4},    {0x88, 1, 0},    {0x89, 1, 0},
    {0x8A, 0, 1},    {0x8B, 3, 0},    {0x90, 7, 4},    {0x91, 5, 2},    {0x92, 3, 4},
    {0x93, 7, 2},    {0x94, 7, 4},    {0xA0, 11, 0},   {0xA1, 1, 11},   {0xA2, 9, 4},
    {0xA3, 5, 4},    {0xA4, 5, 4},    {0xA5, 9, 2},    {0xA6, 9, 4},    {0xA7, 0, 12},
    {0xA8, 0, 6},    {0xA9, 12, 0},   {0xAA, 6, 0},    {0xAB, 7, 0},    {0xAC, 1, 6},
    {0x95, 1, 0},    {0x96, 0, 1},    {0x97, 1, 0},    {0x98, 0, 1},    {0xAD, 33, 48},
    {0xAE, 1, 48},   {0x99, 0, 84},   {0x9A, 0, 3},    {0xAF, 1, 0},    {0xB1, 1, 0},
};

}  // namespace

const CommandLengths* find_command_lengths(uint8_t opcode) {
  for (const CommandLengths& row : kCommands) {
    if (row.opcode == opcode) return &row;
  }
  return nullptr;
}

}  // namespace linkwerk
