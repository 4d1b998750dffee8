#include "app/graph.h"

namespace orvane {

// The scales of the plot area: device units per data unit, and the device
// position of data 0 on each axis. When 0 lies outside a range, the
// origin stands at that range's nearer end, so it is moved back by the
// end's value.
namespace {
struct Scales {
  double sx, sy, ox, oy;
};
// One axis: device units per data unit, and the device position of data 0.
void ScaleAxis(double max, double min, double size, double origin, double& scale, double& zero) {
  scale = size / (max - min);
  zero = origin;
  if (max < 0) {
    zero -= max * scale;
  } else if (min > 0) {
    zero -= min * scale;
  }
}
bool ScalesOf(const GraphInfo& info, Scales& s) {
  if (info.xMax - info.xMin == 0 || info.yMax - info.yMin == 0) return false;
  ScaleAxis(info.xMax, info.xMin, info.width, info.originX, s.sx, s.ox);
  ScaleAxis(info.yMax, info.yMin, info.height, info.originY, s.sy, s.oy);
  return true;
}
}  // namespace

bool DataToDevice(const GraphInfo& info, double x, double y, double& devX, double& devY) {
  Scales s{};
  if (!ScalesOf(info, s)) return false;
  devX = x * s.sx + s.ox;
  devY = y * s.sy + s.oy;
  return true;
}

bool DeviceToData(const GraphInfo& info, double devX, double devY, double& x, double& y) {
  Scales s{};
  if (!ScalesOf(info, s) || s.sx == 0 || s.sy == 0) return false;
  x = (devX - s.ox) / s.sx;
  y = (devY - s.oy) / s.sy;
  return true;
}

}  // namespace orvane
