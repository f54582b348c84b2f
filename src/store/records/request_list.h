// How a call on a list of requests comes to its one answer.
#pragma once

#include <cstddef>
#include <span>

#include "store/records/field.h"
#include "store/status.h"

namespace ko {

// Has `serve` answer each request, whatever became of those before it. The list then answers 0, the
// failure of its only request, or 33460.
template <typename Serve>
Status ServeEachRequest(std::span<FieldRequest> requests, Serve serve) {
  Status answer = Status::kOk;
  for (size_t i = 0; i < requests.size(); ++i) {
    requests[i].status = serve(requests[i], i);
    answer = FirstFailure(answer, requests[i].status);
  }
  return answer != Status::kOk && requests.size() > 1 ? Status::kSomeRequestsFailed : answer;
}

}  // namespace ko
