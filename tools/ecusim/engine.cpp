#include "engine.h"

// The simulated engine's values as a function of time: pedal, vehicle speed, engine speed and the
// rest.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace orv::sim {

namespace {

constexpr double kCycleSeconds = 90.0;
constexpr double kHighLoadPedal = 0.85;     // pedal at the top of the cycle
constexpr double kTopSpeed = 1900.0;        // rpm reached at kHighLoadPedal
constexpr double kFullLoadTorque = 1150.0;  // Nm
constexpr double kIdleQuantity = 6.0;       // mg per stroke that keeps the engine turning
constexpr double kQuantitySpan = 104.0;     // mg per stroke from idle to full load
constexpr double kCylinders = 6.0;
constexpr double kFuelDensity = 0.835;  // kg per litre
constexpr double kTachometerPulsesPerRev = 12.0;

double Smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

double Wave(double seconds, double periodSeconds, double phase = 0.0) {
  return std::sin(2.0 * std::numbers::pi * seconds / periodSeconds + phase);
}

// Piecewise profile over one cycle: a list of (start, value) points joined by smooth ramps.
struct Point {
  double at;
  double value;
};

double Profile(std::span<const Point> points, double u) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[i + 1];
    if (u < b.at) return a.value + (b.value - a.value) * Smooth((u - a.at) / (b.at - a.at));
  }
  return points.empty() ? 0.0 : points.back().value;
}

double CyclePosition(double seconds) {
  const double u = std::fmod(seconds, kCycleSeconds);
  return u < 0.0 ? u + kCycleSeconds : u;
}

// Pedal as a fraction 0..1: idle, ramp up, high load, down to part load, back to idle.
double PedalAt(double seconds) {
  static constexpr Point kPedal[] = {
      {0, 0},  {25, 0}, {35, kHighLoadPedal}, {55, kHighLoadPedal}, {62, 0.45}, {75, 0.45},
      {85, 0}, {90, 0}};
  return Profile(kPedal, CyclePosition(seconds));
}

// Vehicle speed in km/h before the speed limiter: standing while idling, cruising otherwise.
double VehicleAt(double seconds) {
  static constexpr Point kVehicle[] = {{0, 0},   {27, 0}, {55, 85}, {62, 70},
                                       {75, 70}, {85, 0}, {90, 0}};
  return Profile(kVehicle, CyclePosition(seconds));
}

double SetpointAt(double seconds, double idle) {
  const double top = std::max(kTopSpeed, idle + 100.0);
  return idle + (top - idle) * (PedalAt(seconds) / kHighLoadPedal);
}

// Load the driver asks for, in % of full load, without the limiters.
double DemandAt(double seconds) {
  return 12.0 + 75.0 * PedalAt(seconds) / kHighLoadPedal;
}

}  // namespace

EngineState SimulateEngine(const EngineInputs& in) {
  EngineState s;
  s.in = in;
  const double t = std::max(0.0, in.seconds);
  const double idle = in.idleSpeed;

  s.pedal = PedalAt(t) * 100.0;
  s.pedalVoltage = 0.75 + 3.5 * s.pedal / 100.0;
  s.speedSetpoint = SetpointAt(t, idle);
  // Idle unsteadiness: a slow and a faster wobble of a few rpm.
  s.speed = s.speedSetpoint + 3.0 * Wave(t, 1.43) + 1.5 * Wave(t, 0.43, 1.0);

  // Accelerating takes extra fuel, slowing down lets the vehicle drag the engine.
  const double acceleration = (SetpointAt(t + 0.1, idle) - SetpointAt(t - 0.1, idle)) / 0.2;
  double demand = DemandAt(t) + 0.08 * acceleration;

  // Boost lags the load by a second and a half (the turbocharger spooling up).
  const double lagged = std::clamp(DemandAt(std::max(0.0, t - 1.5)) / 100.0, 0.0, 1.0);
  s.boostPressure =
      1500.0 * std::pow(lagged, 1.3) * std::clamp((s.speed - 700.0) / 1200.0, 0.0, 1.0);

  s.coolantTemp = 30.0 + 56.0 * (1.0 - std::exp(-t / 400.0)) +
                  2.0 * Wave(t, 180.0) * (1.0 - std::exp(-t / 400.0));
  s.oilTemp = 30.0 + 65.0 * (1.0 - std::exp(-t / 700.0)) + 3.0 * std::max(0.0, demand) / 100.0;
  s.fuelTemp = 25.0 + 20.0 * (1.0 - std::exp(-t / 1200.0));
  s.chargeAirTemp = 25.0 + 0.02 * s.boostPressure;
  s.ecuTemp = 35.0 + 15.0 * (1.0 - std::exp(-t / 900.0));

  // Vehicle speed and its limiter: the limiter takes fuel away.
  const double vehicleWanted = VehicleAt(t);
  s.vehicleSpeed = std::min(vehicleWanted, static_cast<double>(in.speedLimit));
  const bool speedLimited = vehicleWanted > in.speedLimit + 0.5;
  if (speedLimited) demand = std::min(demand, 35.0);
  s.gear = s.vehicleSpeed < 1.0 ? 0 : std::clamp(1 + static_cast<int>(s.vehicleSpeed / 12.0), 1, 8);

  // Fuel quantity: what the load asks for, capped by the smoke limiter (boost) and by the
  // full-load curve.
  s.quantityLimit = std::min(112.0, 60.0 + 0.035 * s.boostPressure);
  const double wantedQuantity = kIdleQuantity + kQuantitySpan * std::max(0.0, demand) / 100.0;
  const bool smokeLimited = wantedQuantity > s.quantityLimit;
  s.quantity = std::min(wantedQuantity, s.quantityLimit);
  if (demand < 0.0) s.quantity = 0.0;
  s.load = demand < 0.0 ? demand : (s.quantity - kIdleQuantity) / kQuantitySpan * 100.0;
  s.torque = kFullLoadTorque * s.load / 100.0;

  s.rackSetpoint = 5.5 + 9.0 * std::max(0.0, s.load) / 100.0;
  s.rack = s.rackSetpoint + 0.04 * Wave(t, 0.9);
  s.actuatorCurrent = 0.6 + 0.12 * s.rack;
  s.injectionTiming = 4.0 + 6.0 * s.speed / 2000.0 + 2.0 * std::max(0.0, s.load) / 100.0;

  s.exhaustTemp = 120.0 + 480.0 * std::max(0.0, s.load) / 100.0 + 0.05 * s.speed;
  s.oilPressure =
      (0.9 + 2.6 * std::min(s.speed, 2200.0) / 2200.0) * (1.15 - 0.004 * (s.oilTemp - 30.0));
  s.atmosphericPressure = 1013.0 + 2.0 * Wave(t, 600.0);
  s.fuelPressure = 4.5 + 0.5 * s.speed / 2000.0;

  s.batteryVoltage = 27.6 + 0.15 * Wave(t, 37.0);
  s.sensorSupply = 5.0 + 0.01 * Wave(t, 5.0);
  s.coolantSensorVoltage = 5.0 / (1.0 + std::exp((s.coolantTemp - 40.0) / 30.0));

  const double injectionsPerHour = s.speed / 2.0 * kCylinders * 60.0;
  s.fuelRate = s.quantity * injectionsPerHour / 1.0e6 / kFuelDensity;
  s.fanDuty = std::clamp((s.coolantTemp - 80.0) * 10.0, 0.0, 100.0);
  s.tachometerFrequency =
      s.speed / 60.0 * kTachometerPulsesPerRev * (1.0 + 0.0005 * in.tachometerTrim);

  std::uint16_t status = 0x0001;  // running
  if (s.pedal < 0.5 && s.speed < idle + 50.0) status |= 0x0002;
  if (in.governorMode != 0) status |= 0x0004;
  if (s.coolantTemp >= 60.0) status |= 0x0008;
  if (s.fanDuty > 0.0) status |= 0x0010;
  if (in.activeErrors > 0) status |= 0x0020;
  if (s.vehicleSpeed >= 1.0) status |= 0x0040;
  if (s.load < 0.0) status |= 0x0080;
  s.statusBits = status;

  std::uint16_t limits = 0;
  if (!smokeLimited && s.load >= 85.0) limits |= 0x0001;
  if (smokeLimited) limits |= 0x0002;
  if (speedLimited) limits |= 0x0004;
  if (s.coolantTemp < 40.0) limits |= 0x0008;
  s.limitationBits = limits;
  return s;
}

}  // namespace orv::sim
