// The host application's side (adverts, more games, quitting): void methods called by name,
// and reports that come back by operation name with a text argument. Reports are queued on
// the scene and delivered in the frame loop's host-report phase, never in between.
#pragma once
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace fw {

// Queues `operation` with `arg` for the next host-report phase of `scene`. There it runs the
// handler registered under that name by a component of the active scene object `receiver`;
// a report nobody registered is written to the log and dropped.
inline void QueueHostReport(Scene& scene, const std::string& receiver, const std::string& operation,
                            const std::string& arg = "") {
    scene.QueueHostReport([&scene, receiver, operation, arg] {
        if (SceneObject* obj = scene.Find(receiver)) {
            for (auto& c : obj->components()) {
                if (const Handler* h = c->GetHandler(operation)) {
                    Handler copy = *h;  // the handler may register or drop handlers
                    copy(arg);
                    return;
                }
            }
        }
        Log::Write("host report: nothing on \"" + receiver + "\" handles " + operation);
    });
}

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // The host's void methods; they return at once, the host does its work on its own side.
    virtual void Call(const std::string& method) = 0;
    virtual void Call(const std::string& method, bool arg) = 0;

    // Where reports go, set by the scene's assembly: the scene (not owned; it must outlive
    // its use here or be reset to null) and the name of the scene object the host addresses.
    Scene* scene = nullptr;
    std::string receiver;

    // A report from the host; dropped while no scene is attached.
    void Report(const std::string& operation, const std::string& arg = "") {
        if (scene) QueueHostReport(*scene, receiver, operation, arg);
    }
};

}  // namespace fw
