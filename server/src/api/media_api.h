#pragma once

class MediaFiles;
class Router;
struct Reply;
struct Request;

// GET "/media/<name>": uploaded avatars as plain PNG files, outside the API prefix and unsigned,
// since the client loads them as images from the image host.
class MediaApi {
public:
    explicit MediaApi(const MediaFiles& media) : media_(media) {}

    void registerRoutes(Router& router);

    Reply file(const Request& request) const;

private:
    const MediaFiles& media_;
};
