// xch-testmodel: a stand-in for xch in the tests of sensitivity analysis, a
// model whose output is a known function of the keys, so that the indices
// xch-sweep finds can be checked against their true values.
//
// It takes xch's command line (--version; --config FILE, default xch.ini;
// --set KEY=VALUE, winning over the file; --metrics, --network,
// --strategies, --network-metrics, --traits, --market, --trades, --lineage FILE;
// --no-trader-report) and writes every data file asked for: metrics.csv
// with one row, generation 1 of all traders, whose avg_score and
// cooperation rate (cooperations over 1 move) are the model's output y;
// network-metrics.csv with one such row, every measure y; market.csv with
// one such row of one game, a mutual cooperation where y > 0 (the run's
// class cooperative) and a mutual defection elsewhere (defecting); the
// other files with their header only. XCH_TESTMODEL picks the model:
//   ishigami  y = sin x1 + 7 sin^2 x2 + 0.1 x3^4 sin x1 with x1, x2, x3 the
//             keys RefusalPayoff, WallflowerPayoff, InitExpPayoff
//   linear    y = 4 RefusalPayoff - 2 WallflowerPayoff + BuyerQuota
//             (InitExpPayoff inert)
//   monotone  y = exp(2 RefusalPayoff) + noise, the noise uniform in
//             [-0.25, 0.25), hashed from RandomSeed and the keys' texts
//             (WallflowerPayoff otherwise inert)
//   zdt1      the two-objective test problem ZDT1 on x1 = RefusalPayoff and
//             x2 = WallflowerPayoff in [0, 1]: avg_score f1 = x1 and
//             cooperation rate f2 = g (1 - sqrt(x1 / g)), g = 1 + 9 x2, each
//             with normal seed noise of sd 0.01; its front is x2 = 0,
//             f2 = 1 - sqrt(f1)
//   normal    y = RefusalPayoff + z, z standard normal hashed from RandomSeed
//             and the keys' texts: one observation of a normal mean of
//             known variance 1, or a measure of known variance
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

using Values = std::map<std::string, std::string>;

// "Key=Value" or "Key Value" lines.
void ReadIni(const std::string& path, Values* values) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t cut = line.find_first_of("= \t");
    if (cut == std::string::npos || cut == 0) continue;
    const std::size_t value = line.find_first_not_of("= \t", cut);
    if (value != std::string::npos) (*values)[line.substr(0, cut)] = line.substr(value);
  }
}

double Key(const Values& values, const char* key) {
  const auto it = values.find(key);
  return it == values.end() ? 0 : std::strtod(it->second.c_str(), nullptr);
}

// A uniform value in [0, 1) hashed from the text (FNV-1a, then splitmix64).
double Hashed(const std::string& text) {
  unsigned long long z = 0xcbf29ce484222325ull;
  for (const char c : text) z = (z ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1p-53;
}

// A standard normal value hashed from the text (Box-Muller).
double HashedNormal(const std::string& text) {
  const double a = 1.0 - Hashed(text + "a"), b = Hashed(text + "b");
  return std::sqrt(-2 * std::log(a)) * std::cos(2 * 3.14159265358979323846 * b);
}

std::string NoiseText(const Values& v) {
  std::string text;
  for (const char* key : {"RandomSeed", "RefusalPayoff", "WallflowerPayoff"}) {
    text += v.count(key) ? v.at(key) + ";" : ";";
  }
  return text;
}

// y, and the cooperation rate c (y itself but for zdt1).
bool Output(const std::string& model, const Values& v, double* y, double* c) {
  *c = std::nan("");
  if (model == "zdt1") {
    const double x1 = Key(v, "RefusalPayoff"), x2 = Key(v, "WallflowerPayoff");
    const double g = 1 + 9 * x2;
    *y = x1 + 0.01 * HashedNormal(NoiseText(v) + "1");
    *c = g * (1 - std::sqrt(x1 / g)) + 0.01 * HashedNormal(NoiseText(v) + "2");
    return true;
  }
  if (model == "normal") {
    *y = Key(v, "RefusalPayoff") + HashedNormal(NoiseText(v));
    return true;
  }
  if (model == "ishigami") {
    const double x1 = Key(v, "RefusalPayoff"), x2 = Key(v, "WallflowerPayoff"), x3 = Key(v, "InitExpPayoff");
    *y = std::sin(x1) + 7 * std::pow(std::sin(x2), 2) + 0.1 * std::pow(x3, 4) * std::sin(x1);
  } else if (model == "linear") {
    *y = 4 * Key(v, "RefusalPayoff") - 2 * Key(v, "WallflowerPayoff") + Key(v, "BuyerQuota");
  } else if (model == "monotone") {
    std::string text;
    for (const char* key : {"RandomSeed", "RefusalPayoff", "WallflowerPayoff"}) {
      text += v.count(key) ? v.at(key) + ";" : ";";
    }
    *y = std::exp(2 * Key(v, "RefusalPayoff")) + 0.5 * (Hashed(text) - 0.5);
  } else {
    return false;
  }
  return true;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  std::string config = "xch.ini";
  Values set;
  std::map<std::string, std::string> files;  // option -> path
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version") {
      std::printf("xch-testmodel 1 (a stand-in for xch)\n");
      return 0;
    }
    if (arg == "--no-trader-report") continue;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "xch-testmodel: %s needs a value\n", arg.c_str());
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--config") {
      config = value;
    } else if (arg == "--set" && value.find('=') != std::string::npos) {
      set[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
    } else if (arg == "--metrics" || arg == "--network" || arg == "--strategies" ||
               arg == "--network-metrics" || arg == "--traits" || arg == "--trades" ||
               arg == "--lineage" || arg == "--market") {
      files[arg] = value;
    } else {
      std::fprintf(stderr, "xch-testmodel: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  Values values;
  ReadIni(config, &values);
  for (const auto& [key, value] : set) values[key] = value;
  const char* model = std::getenv("XCH_TESTMODEL");
  double y = 0, c = 0;
  if (model == nullptr || !Output(model, values, &y, &c)) {
    std::fprintf(stderr, "xch-testmodel: XCH_TESTMODEL must be ishigami, linear, monotone, zdt1 or normal\n");
    return 2;
  }
  if (std::isnan(c)) c = y;
  char row[128], value[40];
  std::snprintf(row, sizeof row, "1,all,%.17g,1,%.17g\n", y, c);
  std::snprintf(value, sizeof value, ",%.17g", y);
  std::string measures;
  for (int m = 0; m < 10; ++m) measures += value;
  measures += "\n";
  const std::map<std::string, std::string> headers = {
      {"--metrics", std::string("generation,kind,avg_score,moves,cooperations\n") + row},
      {"--network", "generation,trader,kind,partner,partner_kind,trades\n"},
      {"--strategies", "generation,kind,trader,behaviour,machine\n"},
      {"--network-metrics",
       std::string("generation,kind,traders,trading,partners_mean,partners_max,loyalty_mean,"
                   "repeat_rate,pairs,density,components,largest_component\n1,all") + measures},
      {"--traits", "generation,trader,kind,states,behaviour,family,first_move,coop_random,p_cc,"
                   "p_cd,p_dc,p_dd\n"},
      {"--market", std::string("generation,kind,traders,games,cc,cd,dc,dd,trade_payoff,refusal_payoff,"
                               "wallflower_payoff,wallflower_cycles,isolated,score_mean,score_sd,"
                               "seller_gain,efficiency\n1,all,1,2,") +
                       (y > 0 ? "2,0,0,0" : "0,0,0,2") + ",0,0,0,0,0,,,,\n"},
      {"--trades", "generation\n"},
      {"--lineage", "generation,trader,kind,id,parent1,parent2,elite,crossover_from,crossover_to,"
                    "mutations\n"}};
  for (const auto& [option, path] : files) {
    if (!Write(path, headers.at(option))) {
      std::fprintf(stderr, "xch-testmodel: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  std::printf("xch-testmodel: %s output %.17g\n", model, y);
  return 0;
}
