// One function per command; each returns the exit status.
#pragma once

#include "command_line.h"

namespace vantorctl {

int run_list(const Invocation& in);
int run_info(const Invocation& in);
int run_get(const Invocation& in);
int run_set(const Invocation& in);
int run_program(const Invocation& in);
int run_save(const Invocation& in);
int run_trigger(const Invocation& in);
int run_errors(const Invocation& in);
int run_settings(const Invocation& in);
int run_network(const Invocation& in);
int run_config(const Invocation& in);
int run_watch(const Invocation& in);

}  // namespace vantorctl
