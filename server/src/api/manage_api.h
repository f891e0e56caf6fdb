#pragma once

#include <string>

class Router;
class Scheduler;
class SiteCounts;
struct Reply;
struct Request;

// "/manage/…", for staff only: the jobs' status with the site's counts, and starting a job by hand.
class ManageApi {
public:
    ManageApi(Scheduler& scheduler, SiteCounts& counts) : scheduler_(scheduler), counts_(counts) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply dashboard(const Request& request);
    // Answers as soon as the run is started or queued, never waiting for it.
    Reply startJob(const std::string& job);

private:
    Scheduler& scheduler_;
    SiteCounts& counts_;
};
