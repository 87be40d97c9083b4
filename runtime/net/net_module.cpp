// The net module: web requests move on once a frame, before routines resume.
#include <memory>

#include "runtime/core/module.h"
#include "runtime/net/web_transfers.h"

namespace rt {
namespace {

class NetModule final : public Module {
 public:
  const char* name() const override { return "net"; }
  void LateUpdate() override { transfers_.Pump(); }

 private:
  engine::WebTransfers transfers_;
};

}  // namespace
}  // namespace rt

RT_REGISTER_MODULE(Net, 100, [](rt::Engine&) { return std::make_unique<rt::NetModule>(); });
