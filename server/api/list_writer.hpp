// The task lists' JSON written straight into the answer's text: the same document json_out::listed_tasks gives,
// byte for byte, without building a tree of values first (the lists are the largest answers the service writes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/lists.hpp"
#include "http/message.hpp"

namespace orbela::api::list_writer {

// Appends the JSON array of the listed tasks.
void listed_tasks(std::string& out, const std::vector<domain::ListedTask>& listed);

// {"goals": [...], "closedCount": n}: the answer of a role list.
std::string role_list(const std::vector<domain::ListedTask>& listed, std::int64_t closed_count);

// A 200 answer with JSON text written by the functions above.
http::Response answer(std::string json);

}  // namespace orbela::api::list_writer
