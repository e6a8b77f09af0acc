/*
 * Shapes what the API handlers hand back: a success becomes a status with a JSON or empty body, a
 * refusal an ApiError carrying status, kind and message.
 */
#pragma once

#include <string>

#include "services/protocol/Api.h"
#include "services/server/Api.h"

namespace ta::services {

template <class T>
ApiResponse JsonResponse(const T& answer, int status = 200) {
    ApiResponse response;
    response.status = status;
    response.body = ToJson(answer);
    return response;
}

inline ApiResponse NoContent() {
    ApiResponse response;
    response.status = 204;
    return response;
}

// Like its three siblings, it only builds the error; the handler has to throw it.
inline ApiError BadRequest(const std::string& message) {
    return ApiError(400, "bad_request", message);
}
inline ApiError Forbidden(const std::string& message) {
    return ApiError(403, "forbidden", message);
}
inline ApiError NotFound(const std::string& message) {
    return ApiError(404, "not_found", message);
}
inline ApiError Conflict(const std::string& message) {
    return ApiError(409, "conflict", message);
}

}  // namespace ta::services
