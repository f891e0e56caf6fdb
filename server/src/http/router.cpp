#include "http/router.h"

#include <iostream>

void Router::add(std::string method, std::string path, Handler handler) {
    handlers_.insert_or_assign({std::move(method), std::move(path)}, std::move(handler));
}

Reply Router::dispatch(const Request& request) const {
    const auto found = handlers_.find({request.method, request.path});
    if (found == handlers_.end()) {
        return Reply{404, "接口不存在", nullptr};
    }
    try {
        return found->second(request);
    } catch (const std::exception& error) {
        std::cerr << request.method << ' ' << request.path << " failed: " << error.what() << '\n';
        return Reply{500, "服务器内部错误", nullptr};
    }
}
