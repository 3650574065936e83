/*
 * Holds two fixed sample texts that serve as zstd dictionaries for run records, and picks one by a
 * record's format number. The first keeps its tables row by row and the second keeps them column
 * by column, so that each resembles the data compressed with it. zstd must be given the same
 * dictionary to decompress as it had to compress, so the texts are part of the stored format:
 * changing even a space or an empty line in one breaks reading of records already written with it.
 * Different sample data therefore calls for a new format with its own text beside these.
 */
#include "sweep/run/dictionary.h"

namespace {

// Records of format 1 ("zstd"), every file as it is: the first lines of
// strategies.csv, network-metrics.csv, traits.csv and network.csv and the
// whole report.txt and metrics.csv of a run of examples/refusal.toml
// (BuyerQuota = 2, RefusalPayoff = -0.5, RandomSeed = 1), then report.txt
// and metrics.csv of a run of examples/sensitivity.toml (RefusalPayoff = -1,
// WallflowerPayoff = -0.25, Temptation = 2.25, BuyerQuota = 2, MutationRate
// = 0.007, RandomSeed = 1): the most shared last, as zstd reaches the end of
// a dictionary most cheaply.
constexpr std::string_view kRows = R"dict(trader,kind,states,behaviour,moves_vs_AllC,moves_vs_AllD,moves_vs_TitForTat,machine
PureBuyer 1,PureBuyer,18,other,cddccddccd,cccdccdccd,cddcccdddc,c1/2 d3/4 c5/6 d7/2 d1/2 c8/9 c10/4 c0/3 c11/12 d13/11 c14/9 c8/14 d0/3 c7/2 d15/4 d9/16 d17/0 d2/8
PureBuyer 2,PureBuyer,13,other,cdccdccdcc,cddcdcdcdc,cdcdcdcdcd,c1/2 d3/4 d5/6 c0/1 c2/7 d8/6 d9/10 c8/6 c10/11 c3/4 c7/12 c9/10 d4/10
PureBuyer 3,PureBuyer,20,other,ccddccdccd,cdcdccdddd,ccdddddddd,c1/2 c3/4 d5/6 d7/8 c9/7 c4/10 c4/11 d9/7 d6/12 c13/10 d14/15 d14/16 d17/8 c7/8 c18/16 d6/19 c12/4 d18/16 c0/19 d0/19
PureBuyer 4,PureBuyer,20,other,cccccccccc,cdcddccccc,cccccccccc,c1/2 c3/4 d5/6 c0/7 c8/9 c10/11 c8/12 d0/7 c13/14 c15/4 c16/17 d1/12 d16/17 d3/4 d18/19 c18/19 c5/6 d15/4 c10/17 d13/14
PureBuyer 5,PureBuyer,13,other,dcdcdcdcdc,dcccdddddd,dcdcdcdcdc,d1/2 c0/0 c3/4 d5/6 c7/8 c9/6 d10/11 c12/6 c10/11 c0/3 c1/2 d9/6 d5/8
PureBuyer 6,PureBuyer,21,other,ccccccddcc,cccccccccc,ccccccdddc,c1/2 c3/2 c4/0 c5/6 d7/8 c9/10 d9/2 c11/4 d12/13 c14/15 d1/2 c13/16 c0/17 d18/10 c19/5 c3/20 d3/2 d19/5 c12/13 d13/16 d11/4
PureBuyer 7,PureBuyer,21,other,cccccccccc,cddddddddd,cccccccccc,c1/2 c3/4 d5/6 c0/7 c8/0 c9/10 d9/2 d11/5 d12/13 c1/14 d1/2 d15/16 c9/17 d16/18 d19/18 d20/10 d3/4 c12/13 c20/10 c5/6 c16/18
PureBuyer 8,PureBuyer,16,other,dcdcdcdcdc,dddddddddd,dcdcdcccdc,d1/0 c2/3 d4/5 d6/7 c0/2 c6/8 c9/10 d9/9 c1/0 d11/12 d13/11 c14/15 c6/7 c4/5 d4/3 d13/0
PureBuyer 9,PureBuyer,18,other,dcdcdcdcdc,dccdcdcddc,dcdcdcdcdc,d1/2 c0/0 c3/4 c4/5 c6/5 d7/8 c8/9 c1/2 c10/11 c7/8 d12/13 d2/14 c15/5 d4/5 c16/17 d5/5 c5/5 d0/0
PureBuyer 10,PureBuyer,10,other,ccddcccddc,cdcdcdcdcd,ccdddcdccc,c1/2 c3/4 d5/0 d6/2 d7/8 c0/9 d5/4 c5/0 c5/4 d0/9
PureBuyer 11,PureBuyer,18,other,dcdcdcdcdc,dccddcdcdc,dcdcdcdcdc,d1/2 c0/0 c3/4 c5/6 c0/7 d7/0 d8/9 d10/6 c1/2 c11/12 c2/13 d1/7 d14/15 d11/12 c3/16 c10/6 d9/17 d3/16
PureBuyer 12,PureBuyer,16,other,dcdcdcdcdc,dddddddddd,dcddcddcdd,d1/0 c2/3 d4/5 d6/7 c0/2 c8/9 d10/11 d12/0 c6/7 c1/0 c13/7 c8/14 c4/5 d4/15 d6/6 d8/14
PureBuyer 13,PureBuyer,16,other,dcdcdcdcdc,dccddddddd,dcdcdcdcdc,d1/2 c0/0 c3/4 d3/4 c5/6 c7/7 d8/9 d10/11 c1/2 d12/6 c13/6 c8/9 c0/14 d15/11 d15/6 c12/6
PureBuyer 14,PureBuyer,14,other,dcdcdcdcdc,dccdcdcddc,dcdcdcdcdc,d1/2 c0/0 c3/4 c4/5 c6/5 d7/8 c8/9 c1/2 c4/10 c7/8 d2/11 c12/13 c5/5 d0/0
PureBuyer 15,PureBuyer,18,other,dcdcdcdcdc,dccdcdcdcc,dcdcdccccd,d1/2 c0/3 c4/5 d6/7 c8/9 c7/9 c10/9 c0/11 d12/13 d14/12 d9/9 d8/9 c15/16 c14/12 c12/13 d1/10 d2/17 c6/8
PureBuyer 16,PureBuyer,15,other,cccccccccc,cdccdcdcdc,cccccccccc,c1/2 c3/4 d3/4 c0/5 c6/7 d1/2 d8/9 c0/10 c11/12 c2/13 d6/7 d1/9 d12/7 d14/4 c3/9
PureBuyer 17,PureBuyer,20,other,cdccdccdcc,cdcddcddcd,cdccdccdcc,c1/2 d3/4 d5/6 c0/0 c7/8 c3/4 c9/10 c11/2 c12/2 d3/13 d14/2 d6/15 c6/15 d11/2 c16/17 c5/6 d1/18 d18/19 c1/18 d0/0
PureBuyer 18,PureBuyer,13,other,dcdcdcdcdc,dccddddddd,dcdcdcdcdc,d1/2 c0/0 c3/4 c5/6 c7/8 c9/6 d7/8 c1/2 d9/6 c10/2 c11/6 d3/12 d5/6
PureBuyer 19,PureBuyer,21,other,cccccccccc,cdccdccdcc,cccccccccc,c1/2 c3/0 d4/5 c0/6 c0/7 c8/9 d1/2 d10/2 d11/12 c13/2 d3/0 c14/15 c10/2 c16/8 d0/7 d15/9 c7/17 d18/19 c15/9 d11/20 c4/5
PureBuyer 20,PureBuyer,19,other,dcccdcddcd,dddddddddd,dcccccdcdc,d1/2 c3/4 d5/6 c7/2 c1/8 c9/10 d11/12 c13/13 c13/2 c0/14 c8/15 d14/16 d5/0 d17/16 d9/10 c1/2 c8/18 c11/12 d13/13
PureBuyer 21,PureBuyer,19,other,ccccdcccdc,cccdcdcdcd,ccccdcdccc,c1/2 c3/4 c5/6 c7/8 d8/0 c9/1 c7/10 c11/11 d1/2 c3/11 d5/6 d12/13 c6/14 c8/0 d15/16 c17/2 d7/10 c0/18 d17/2
PureBuyer 22,PureBuyer,17,other,cccccccccc,cdcccccccc,cccccccccc,c1/2 c3/4 d5/4 c0/6 c7/8 c9/10 d0/6 c11/12 c13/4 c0/14 d1/15 d3/4 d1/16 c1/16 d13/4 d0/14 d7/8
PureBuyer 23,PureBuyer,17,other,cdccdccdcc,cdccdccdcc,cdcdcdcccd,c1/2 d3/4 d5/4 c0/6 c7/8 c3/4 d0/6 c9/10 c11/2 d1/2 d1/12 c13/14 c1/12 c10/15 d1/16 d13/6 d9/10
PureBuyer 24,PureBuyer,21,other,cccccccccc,cccccccccc,cccccccccc,c1/2 c3/2 c4/0 c5/6 d7/8 c9/10 d9/11 c12/4 d13/14 c1/15 d1/2 c13/14 c16/17 c0/18 d11/10 d3/19 d5/6 d3/2 d20/5 d12/4 d16/17
generation,kind,traders,trading,partners_mean,partners_max,loyalty_mean,repeat_rate,pairs,density,components,largest_component
1,PureBuyer,24,23,5,16,0.37684148029921355,0.2925531914893617,,,,
1,PureSeller,24,24,5,6,0.3002645502645503,0.4117647058823529,,,,
1,all,48,47,5,16,0.3377383670900237,0.352,120,0.20833333333333334,2,0.9791666666666666
2,PureBuyer,24,24,4.583333333333333,12,0.39738549285963076,0.08620689655172414,,,,
2,PureSeller,24,24,4.583333333333333,6,0.291657647907648,0.14655172413793102,,,,
2,all,48,48,4.583333333333333,12,0.3445215703836391,0.11637931034482758,110,0.1909722222222222,1,1
3,PureBuyer,24,22,4.583333333333333,10,0.35683785911058635,0.13008130081300814,,,,
3,PureSeller,24,24,4.583333333333333,6,0.3012170019522961,0.19008264462809918,,,,
3,all,48,46,4.583333333333333,10,0.3278182814627826,0.1598360655737705,110,0.1909722222222222,3,0.9583333333333334
4,PureBuyer,24,24,4.708333333333333,11,0.41938131313131316,0.2925170068027211,,,,
4,PureSeller,24,24,4.708333333333333,7,0.2853918650793651,0.3129251700680272,,,,
4,all,48,48,4.708333333333333,11,0.3523865891053389,0.30272108843537415,113,0.19618055555555555,1,1
5,PureBuyer,24,23,4.291666666666667,10,0.39699625317474285,0.3125,,,,
5,PureSeller,24,24,4.291666666666667,6,0.3113460735171262,0.3146853146853147,,,,
5,all,48,47,4.291666666666667,10,0.3532599912219173,0.313588850174216,103,0.17881944444444445,2,0.9791666666666666
6,PureBuyer,24,23,4.625,12,0.3862762919466378,0.14166666666666666,,,,
6,PureSeller,24,24,4.625,6,0.2891617063492064,0.12605042016806722,,,,
6,all,48,47,4.625,12,0.3366858652585876,0.13389121338912133,111,0.19270833333333334,2,0.9791666666666666
7,PureBuyer,24,23,4.291666666666667,11,0.36787089012152946,0.03225806451612903,,,,
7,PureSeller,24,24,4.291666666666667,5,0.2837797619047619,0.05434782608695652,,,,
7,all,48,47,4.291666666666667,11,0.3249307395427545,0.043243243243243246,103,0.17881944444444445,2,0.9791666666666666
8,PureBuyer,24,24,4.416666666666667,13,0.440854168979169,0.32167832167832167,,,,
8,PureSeller,24,24,4.416666666666667,6,0.31144179894179896,0.34965034965034963,,,,
8,all,48,48,4.416666666666667,13,0.37614798396048393,0.3356643356643357,106,0.1840277777777778,1,1
generation,trader,kind,states,behaviour,family,first_move,coop_random,p_cc,p_cd,p_dc,p_dd
1,PureBuyer 1,PureBuyer,16,other,c0000,c,0.21867220047947916,0.355784055475397,0.3081935795006255,0.14378166301785358,0.19832496648318507
1,PureBuyer 2,PureBuyer,18,other,d0101,d,0.5181715408577617,0.4323792255516523,0.598326513630172,0.3616705368629727,0.7148717765707433
1,PureBuyer 3,PureBuyer,10,other,c1110,c,0.6389159965898169,0.6933449027979283,0.6610884765810259,0.6927834592671607,0.41761176336042494
1,PureBuyer 4,PureBuyer,16,other,d0001,d,0.37554066162833966,0.01912974377132705,0.30071176267451655,0.3325701184190804,0.6967387976827394
1,PureBuyer 5,PureBuyer,14,other,d0101,d,0.4711406973164176,0.06230683607026019,0.8042431505507952,0.3549373310324746,0.6830874088422522
1,PureBuyer 6,PureBuyer,20,other,c1010,c,0.5984612885718205,0.7738083230752085,0.3288233301632912,0.9090219698899397,0.39673134285640765
1,PureBuyer 7,PureBuyer,19,other,d1010,d,0.5265644577562062,0.9737541961337743,0.07450059319596734,0.9452787250964352,0.1486200330301112
1,PureBuyer 8,PureBuyer,11,other,c0101,c,0.538246619083396,0.298161962198114,0.6102185819585434,0.4813515974657547,0.7594404510491541
1,PureBuyer 9,PureBuyer,15,other,c1011,c,0.6216804712872787,0.6527251691164397,0.2700224142071317,0.8252464137479497,0.9131029314511103
1,PureBuyer 10,PureBuyer,18,other,d0110,d,0.4741460561557579,0.3117581278541682,0.5244421742870766,0.6856293564166817,0.3924119174901441
1,PureBuyer 11,PureBuyer,10,other,c1110,c,0.6477836414947612,0.7409404955758788,0.7995587234105319,0.6323078188717962,0.18096364029583964
1,PureBuyer 12,PureBuyer,4,other,c0101,c,0.4921875,0,1,0,0.9375
1,PureBuyer 13,PureBuyer,16,other,d1101,d,0.5167262109473104,0.5461811848332038,0.5739434881757158,0.3074077983284689,0.6673088668263867
1,PureBuyer 14,PureBuyer,12,other,c1101,c,0.6368751924810937,0.752226528034569,0.5906250120555325,0.2520985422744641,0.8686684794270343
1,PureBuyer 15,PureBuyer,16,other,c1000,c,0.37822753906131795,0.6334255121056437,0.3070995137769951,0.395446092945394,0.21716055195941866
1,PureBuyer 16,PureBuyer,20,other,d1101,d,0.5334280089265921,0.5435800166435413,0.6152769580633237,0.344428573704519,0.6535630837697308
1,PureBuyer 17,PureBuyer,10,other,d0001,d,0.43979515364203936,0.35215308672719486,0.35215308672719486,0.26167823726530015,0.7802819484190249
1,PureBuyer 18,PureBuyer,19,other,d0010,d,0.39442861808682844,0.4774630031050934,0.42074513767308985,0.563767862307435,0.17455601040800517
1,PureBuyer 19,PureBuyer,14,other,c1011,c,0.7733093233843555,0.9481344253859336,0.4770141179133138,0.9524239201167438,0.9766494395158164
1,PureBuyer 20,PureBuyer,19,other,c1101,c,0.5588967876689123,0.5507488462890596,0.5635710702967099,0.37739443881538776,0.7130387345991228
1,PureBuyer 21,PureBuyer,22,other,d1001,d,0.42913162847110325,0.5157220098809961,0.25745983252002136,0.3638728496337622,0.5821604874600907
1,PureBuyer 22,PureBuyer,16,other,d1101,d,0.6018581175407065,0.5807514984120509,0.5396358393313113,0.4950214199479121,0.8825605583285189
1,PureBuyer 23,PureBuyer,16,other,c0100,c,0.33358187763912056,0.030126489493369955,0.5507287971073029,0.1911632240443819,0.48750545038401116
1,PureBuyer 24,PureBuyer,19,other,d0000,d,0.37093522066558915,0.49883060519374767,0.10077892342364925,0.41891863248852096,0.42549916535168086
trader,partner,sum_payoff,payoffs,refusals,expected_payoff,trades,cooperations,history
PureBuyer 1,PureBuyer 11,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 14,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 3,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 24,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 2,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 20,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 23,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 21,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 17,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 12,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 9,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 13,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 22,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 8,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 19,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 18,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 5,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 4,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 10,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 16,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 7,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 15,0,0,0,1,0,0,
PureBuyer 1,PureBuyer 6,0,0,0,1,0,0,
PureBuyer 1,PureSeller 11,-1.5,6,5,-0.071428575,1,1,c

Current Date and Time: Sun Jan 03 22:57:18 2027


GMax=20, IMax=40
randSeed=1
mutation rate= 0.005
TraderCount Total= 48:  PureBuyer=24,    PureSeller=24,   BuyerSeller= 0
ElitePercents:          ElitePerPB=0.00, ElitePerPS=0.00, ElitePerBS=0.00
EliteCounts:            EliteCntPB=0,    EliteCntPS=0,    EliteCntBS=0
BuyerQuota=2,  SellerQuota=1
InitExpPayoff=+1.00
H=+2.00, C=+1.00, D=-1.00, L=-2.00, R=-0.500, W=+0.000
FsmStates=16
FsmMemory=1


Generation #  1
    PureBuyer scores...   min: -1.1375 max: -0.1625 avg: -0.9188
    PureSeller scores...  min: -0.3000 max: +0.7750 avg: +0.0562
    all fitness scores... min: -1.1375 max: +0.7750 avg: -0.4313

Generation #  2
    PureBuyer scores...   min: -1.2250 max: -0.9000 avg: -0.9781
    PureSeller scores...  min: -0.1250 max: +0.3000 avg: +0.0646
    all fitness scores... min: -1.2250 max: +0.3000 avg: -0.4568

Generation #  3
    PureBuyer scores...   min: -1.1500 max: -0.9000 avg: -0.9542
    PureSeller scores...  min: -0.2500 max: +0.1500 avg: -0.0323
    all fitness scores... min: -1.1500 max: +0.1500 avg: -0.4932

Generation #  4
    PureBuyer scores...   min: -1.2375 max: -0.5875 avg: -0.9474
    PureSeller scores...  min: -0.2500 max: +0.2000 avg: +0.0260
    all fitness scores... min: -1.2375 max: +0.2000 avg: -0.4607

Generation #  5
    PureBuyer scores...   min: -1.1500 max: -0.9000 avg: -0.9526
    PureSeller scores...  min: -0.1000 max: +0.1750 avg: +0.0167
    all fitness scores... min: -1.1500 max: +0.1750 avg: -0.4680

Generation #  6
    PureBuyer scores...   min: -1.0875 max: -0.9000 avg: -0.9479
    PureSeller scores...  min: -0.2500 max: +0.1750 avg: -0.0146
    all fitness scores... min: -1.0875 max: +0.1750 avg: -0.4813

Generation #  7
    PureBuyer scores...   min: -1.1625 max: -0.9000 avg: -0.9500
    PureSeller scores...  min: -0.2500 max: +0.1250 avg: -0.0052
    all fitness scores... min: -1.1625 max: +0.1250 avg: -0.4776

Generation #  8
    PureBuyer scores...   min: -1.2375 max: -0.9000 avg: -0.9557
    PureSeller scores...  min: -0.2000 max: +1.0750 avg: +0.0646
    all fitness scores... min: -1.2375 max: +1.0750 avg: -0.4456

Generation #  9
    PureBuyer scores...   min: -1.0375 max: -0.4250 avg: -0.9245
    PureSeller scores...  min: -0.2000 max: +0.2000 avg: +0.0177
    all fitness scores... min: -1.0375 max: +0.2000 avg: -0.4534

Generation # 10
    PureBuyer scores...   min: -1.1375 max: -0.8250 avg: -0.9625
    PureSeller scores...  min: -0.0500 max: +0.3000 avg: +0.1125
    all fitness scores... min: -1.1375 max: +0.3000 avg: -0.4250

Generation # 11
    PureBuyer scores...   min: -1.1250 max: -0.9000 avg: -0.9578
    PureSeller scores...  min: -0.1750 max: +0.2250 avg: +0.0677
    all fitness scores... min: -1.1250 max: +0.2250 avg: -0.4451

Generation # 12
    PureBuyer scores...   min: -1.1125 max: +0.0125 avg: -0.8760
    PureSeller scores...  min: -0.1250 max: +0.9250 avg: +0.2292
    all fitness scores... min: -1.1125 max: +0.9250 avg: -0.3234

Generation # 13
    PureBuyer scores...   min: -1.1125 max: +0.7750 avg: -0.8016
    PureSeller scores...  min: +0.0500 max: +1.0000 avg: +0.3313
    all fitness scores... min: -1.1125 max: +1.0000 avg: -0.2352

Generation # 14
    PureBuyer scores...   min: -1.0375 max: -0.2125 avg: -0.8953
    PureSeller scores...  min: +0.0500 max: +1.0000 avg: +0.3281
    all fitness scores... min: -1.0375 max: +1.0000 avg: -0.2836

Generation # 15
    PureBuyer scores...   min: -1.1375 max: +0.0250 avg: -0.7427
    PureSeller scores...  min: -0.1250 max: +0.9250 avg: +0.3260
    all fitness scores... min: -1.1375 max: +0.9250 avg: -0.2083

Generation # 16
    PureBuyer scores...   min: -1.0625 max: +0.5250 avg: -0.8063
    PureSeller scores...  min: -0.1250 max: +1.0000 avg: +0.3073
    all fitness scores... min: -1.0625 max: +1.0000 avg: -0.2495

Generation # 17
    PureBuyer scores...   min: -1.0000 max: +0.9375 avg: -0.7073
    PureSeller scores...  min: -0.0750 max: +0.9250 avg: +0.3750
    all fitness scores... min: -1.0000 max: +0.9375 avg: -0.1661

Generation # 18
    PureBuyer scores...   min: -1.0250 max: +0.8750 avg: -0.7740
    PureSeller scores...  min: +0.0000 max: +0.8500 avg: +0.2083
    all fitness scores... min: -1.0250 max: +0.8750 avg: -0.2828

Generation # 19
   Trade cycle #  38:   Total trades =   5
   Trade cycle #  39:   Total trades =   5
   Trade cycle #  40:   Total trades =   5
    PureBuyer scores...   min: -1.1000 max: +0.8250 avg: -0.8036
    PureSeller scores...  min: -0.0500 max: +1.0000 avg: +0.2094
    all fitness scores... min: -1.1000 max: +1.0000 avg: -0.2971

Generation # 20
   Trade cycle #  38:   Total trades =   8
   Trade cycle #  39:   Total trades =   8
   Trade cycle #  40:   Total trades =   8
    PureBuyer scores...   min: -0.9875 max: +0.8875 avg: -0.6932
    PureSeller scores...  min: -0.0250 max: +0.9250 avg: +0.2990
    all fitness scores... min: -0.9875 max: +0.9250 avg: -0.1971
generation,kind,traders,min_score,max_score,avg_score,moves,cooperations,defections,offers,refusals,wallflowers
1,PureBuyer,24,-1.1375,-0.1625,-0.91875000918904937,211,124,87,1947,1736,729
1,PureSeller,24,-0.3,0.775,0.056249999053155385,211,107,104,0,0,749
1,all,48,-1.1375,0.775,-0.43125,422,231,191,1947,1736,1478
2,PureBuyer,24,-1.225,-0.9,-0.978125,140,80,60,1806,1666,790
2,PureSeller,24,-0.125,0.3,0.06458333,140,38,102,0,0,820
2,all,48,-1.225,0.3,-0.45677084,280,118,162,1806,1666,1610
3,PureBuyer,24,-1.15,-0.9,-0.95416665,145,57,88,1915,1770,728
3,PureSeller,24,-0.25,0.15,-0.032291666,145,57,88,0,0,815
3,all,48,-1.15,0.15,-0.49322918,290,114,176,1915,1770,1543
4,PureBuyer,24,-1.2375,-0.5875,-0.9473958,171,87,84,1864,1693,738
4,PureSeller,24,-0.25,0.2,0.026041668,171,65,106,0,0,789
4,all,48,-1.2375,0.2,-0.4606771,342,152,190,1864,1693,1527
5,PureBuyer,24,-1.15,-0.9,-0.9526042,167,82,85,1876,1709,746
5,PureSeller,24,-0.1,0.175,0.016666666,167,63,104,0,0,793
5,all,48,-1.15,0.175,-0.46796876,334,145,189,1876,1709,1539
6,PureBuyer,24,-1.0875,-0.9,-0.9479167,143,65,78,1943,1800,760
6,PureSeller,24,-0.25,0.175,-0.014583333,143,66,77,0,0,817
6,all,48,-1.0875,0.175,-0.48125,286,131,155,1943,1800,1577
7,PureBuyer,24,-1.1625,-0.9,-0.95,116,50,66,1842,1726,803
7,PureSeller,24,-0.25,0.125,-0.0052083335,116,39,77,0,0,844
7,all,48,-1.1625,0.125,-0.47760418,232,89,143,1842,1726,1647
8,PureBuyer,24,-1.2375,-0.9,-0.9557292,167,100,67,1894,1727,743
8,PureSeller,24,-0.2,1.075,0.06458334,167,71,96,0,0,793
8,all,48,-1.2375,1.075,-0.4455729,334,171,163,1894,1727,1536
9,PureBuyer,24,-1.0375,-0.425,-0.9244792,189,104,85,2014,1825,730
9,PureSeller,24,-0.2,0.2,0.017708333,189,106,83,0,0,771
9,all,48,-1.0375,0.2,-0.4533854,378,210,168,2014,1825,1501
10,PureBuyer,24,-1.1375,-0.825,-0.9625,204,137,67,1964,1760,738
10,PureSeller,24,-0.05,0.3,0.112500004,204,99,105,0,0,756
10,all,48,-1.1375,0.3,-0.425,408,236,172,1964,1760,1494
11,PureBuyer,24,-1.125,-0.9,-0.9578125,208,131,77,2089,1881,672
11,PureSeller,24,-0.175,0.225,0.067708336,208,120,88,0,0,752
11,all,48,-1.125,0.225,-0.4450521,416,251,165,2089,1881,1424
12,PureBuyer,24,-1.1125,0.0125,-0.87604165,289,234,55,2083,1794,645
12,PureSeller,24,-0.125,0.925,0.22916667,289,193,96,0,0,671
12,all,48,-1.1125,0.925,-0.3234375,578,427,151,2083,1794,1316
13,PureBuyer,24,-1.1125,0.775,-0.8015625,345,309,36,2160,1815,621
13,PureSeller,24,0.05,1,0.33125000027939677,345,264,81,0,0,615
13,all,48,-1.1125,1,-0.23515625,690,573,117,2160,1815,1236
14,PureBuyer,24,-1.0375,-0.2125,-0.8953125,317,287,30,2202,1885,566
14,PureSeller,24,0.05,1,0.328125,317,229,88,0,0,643
14,all,48,-1.0375,1,-0.28359374,634,516,118,2202,1885,1209
15,PureBuyer,24,-1.1375,0.025,-0.7427083,380,333,47,2216,1836,572
15,PureSeller,24,-0.125,0.925,0.32604167,380,306,74,0,0,580
15,all,48,-1.1375,0.925,-0.20833333,760,639,121,2216,1836,1152
16,PureBuyer,24,-1.0625,0.525,-0.80625004,350,310,40,2288,1938,541
16,PureSeller,24,-0.125,1,0.30729166,350,285,65,0,0,610
16,all,48,-1.0625,1,-0.24947917,700,595,105,2288,1938,1151
17,PureBuyer,24,-1,0.9375,-0.70729166,477,416,61,2515,2038,519
17,PureSeller,24,-0.075,0.925,0.375,477,411,66,0,0,483
17,all,48,-1,0.9375,-0.16614583,954,827,127,2515,2038,1002
18,PureBuyer,24,-1.025,0.875,-0.7739583,443,323,120,2353,1910,585
18,PureSeller,24,0,0.85,0.20833333,443,326,117,0,0,517
18,all,48,-1.025,0.875,-0.2828125,886,649,237,2353,1910,1102
19,PureBuyer,24,-1.1,0.825,-0.80364585,352,269,83,2177,1825,645
19,PureSeller,24,-0.05,1,0.209375,352,254,98,0,0,608
19,all,48,-1.1,1,-0.2971354,704,523,181,2177,1825,1253
20,PureBuyer,24,-0.9875,0.8875,-0.69322914,462,374,88,2359,1897,552
20,PureSeller,24,-0.025,0.925,0.29895833,462,373,89,0,0,498
20,all,48,-0.9875,0.925,-0.19713542,924,747,177,2359,1897,1050

Current Date and Time: Sun Jan 03 23:00:09 2027


GMax=30, IMax=40
randSeed=1
mutation rate= 0.007
TraderCount Total= 48:  PureBuyer=24,    PureSeller=24,   BuyerSeller= 0
ElitePercents:          ElitePerPB=0.00, ElitePerPS=0.00, ElitePerBS=0.00
EliteCounts:            EliteCntPB=0,    EliteCntPS=0,    EliteCntBS=0
BuyerQuota=2,  SellerQuota=1
InitExpPayoff=+1.00
H=+2.25, C=+1.00, D=-1.00, L=-2.00, R=-1.000, W=-0.250
FsmStates=16
FsmMemory=1


Generation #  1
    PureBuyer scores...   min: -1.5250 max: -1.3625 avg: -1.4326
    PureSeller scores...  min: -0.3938 max: -0.0625 avg: -0.2180
    all fitness scores... min: -1.5250 max: -0.0625 avg: -0.8253

Generation #  2
    PureBuyer scores...   min: -1.6125 max: -1.3625 avg: -1.4352
    PureSeller scores...  min: -0.4125 max: -0.0625 avg: -0.2206
    all fitness scores... min: -1.6125 max: -0.0625 avg: -0.8279

Generation #  3
    PureBuyer scores...   min: -1.5312 max: -1.4062 avg: -1.4471
    PureSeller scores...  min: -0.3250 max: +0.2062 avg: -0.1818
    all fitness scores... min: -1.5312 max: +0.2062 avg: -0.8145

Generation #  4
    PureBuyer scores...   min: -1.6187 max: -1.3937 avg: -1.4445
    PureSeller scores...  min: -0.3750 max: -0.0188 avg: -0.1826
    all fitness scores... min: -1.6187 max: -0.0188 avg: -0.8135

Generation #  5
    PureBuyer scores...   min: -1.6313 max: -1.4000 avg: -1.4497
    PureSeller scores...  min: -0.4250 max: +0.0312 avg: -0.2096
    all fitness scores... min: -1.6313 max: +0.0312 avg: -0.8297

Generation #  6
    PureBuyer scores...   min: -1.6187 max: -1.3813 avg: -1.4453
    PureSeller scores...  min: -0.4125 max: +0.0000 avg: -0.2172
    all fitness scores... min: -1.6187 max: +0.0000 avg: -0.8312

Generation #  7
    PureBuyer scores...   min: -1.5750 max: -1.4062 avg: -1.4453
    PureSeller scores...  min: -0.4125 max: -0.0812 avg: -0.2068
    all fitness scores... min: -1.5750 max: -0.0812 avg: -0.8260

Generation #  8
    PureBuyer scores...   min: -1.6187 max: -1.4062 avg: -1.4534
    PureSeller scores...  min: -0.3812 max: -0.0188 avg: -0.2013
    all fitness scores... min: -1.6187 max: -0.0188 avg: -0.8273

Generation #  9
    PureBuyer scores...   min: -1.5312 max: -1.4000 avg: -1.4484
    PureSeller scores...  min: -0.3250 max: -0.0625 avg: -0.1997
    all fitness scores... min: -1.5312 max: -0.0625 avg: -0.8241

Generation # 10
    PureBuyer scores...   min: -1.5438 max: -1.4062 avg: -1.4547
    PureSeller scores...  min: -0.3812 max: +0.0000 avg: -0.1771
    all fitness scores... min: -1.5438 max: +0.0000 avg: -0.8159

Generation # 11
    PureBuyer scores...   min: -1.6000 max: -1.3813 avg: -1.4383
    PureSeller scores...  min: -0.4250 max: -0.0625 avg: -0.1885
    all fitness scores... min: -1.6000 max: -0.0625 avg: -0.8134

Generation # 12
    PureBuyer scores...   min: -1.6000 max: -1.3937 avg: -1.4510
    PureSeller scores...  min: -0.3812 max: +0.0000 avg: -0.1591
    all fitness scores... min: -1.6000 max: +0.0000 avg: -0.8051

Generation # 13
    PureBuyer scores...   min: -1.5312 max: -1.3750 avg: -1.4352
    PureSeller scores...  min: -0.3375 max: -0.0625 avg: -0.1792
    all fitness scores... min: -1.5312 max: -0.0625 avg: -0.8072

Generation # 14
    PureBuyer scores...   min: -1.5438 max: -1.3875 avg: -1.4451
    PureSeller scores...  min: -0.3250 max: +0.0000 avg: -0.1643
    all fitness scores... min: -1.5438 max: +0.0000 avg: -0.8047

Generation # 15
    PureBuyer scores...   min: -1.6063 max: -1.3937 avg: -1.4497
    PureSeller scores...  min: -0.3438 max: -0.0500 avg: -0.1451
    all fitness scores... min: -1.6063 max: -0.0500 avg: -0.7974

Generation # 16
    PureBuyer scores...   min: -1.5312 max: -1.3625 avg: -1.4365
    PureSeller scores...  min: -0.3812 max: +0.0000 avg: -0.1768
    all fitness scores... min: -1.5312 max: +0.0000 avg: -0.8066

Generation # 17
    PureBuyer scores...   min: -1.5312 max: -1.3125 avg: -1.4354
    PureSeller scores...  min: -0.4250 max: +0.0000 avg: -0.2039
    all fitness scores... min: -1.5312 max: +0.0000 avg: -0.8197

Generation # 18
    PureBuyer scores...   min: -1.6187 max: -1.4062 avg: -1.4661
    PureSeller scores...  min: -0.1688 max: +0.1250 avg: -0.0448
    all fitness scores... min: -1.6187 max: +0.1250 avg: -0.7555

Generation # 19
    PureBuyer scores...   min: -1.4813 max: -0.4500 avg: -1.3911
    PureSeller scores...  min: -0.2125 max: +0.8500 avg: -0.0406
    all fitness scores... min: -1.4813 max: +0.8500 avg: -0.7159

Generation # 20
    PureBuyer scores...   min: -1.5625 max: -1.3750 avg: -1.4492
    PureSeller scores...  min: -0.2688 max: +0.1063 avg: -0.0888
    all fitness scores... min: -1.5625 max: +0.1063 avg: -0.7690

Generation # 21
    PureBuyer scores...   min: -1.4937 max: -0.3750 avg: -1.3911
    PureSeller scores...  min: -0.1813 max: +0.8500 avg: -0.0172
    all fitness scores... min: -1.4937 max: +0.8500 avg: -0.7042

Generation # 22
    PureBuyer scores...   min: -1.5063 max: -0.3000 avg: -1.3495
    PureSeller scores...  min: -0.2250 max: +0.9250 avg: -0.0146
    all fitness scores... min: -1.5063 max: +0.9250 avg: -0.6820

Generation # 23
    PureBuyer scores...   min: -1.5187 max: +0.5750 avg: -1.2594
    PureSeller scores...  min: -0.2438 max: +0.9250 avg: +0.0719
    all fitness scores... min: -1.5187 max: +0.9250 avg: -0.5937

Generation # 24
    PureBuyer scores...   min: -1.5125 max: -1.2875 avg: -1.4156
    PureSeller scores...  min: -0.3438 max: +0.1250 avg: -0.0964
    all fitness scores... min: -1.5125 max: +0.1250 avg: -0.7560

Generation # 25
    PureBuyer scores...   min: -1.5063 max: +0.2500 avg: -1.3146
    PureSeller scores...  min: -0.1813 max: +1.0000 avg: +0.0599
    all fitness scores... min: -1.5063 max: +1.0000 avg: -0.6273

Generation # 26
    PureBuyer scores...   min: -1.4750 max: +0.7750 avg: -1.1583
    PureSeller scores...  min: -0.2313 max: +1.0000 avg: +0.1857
    all fitness scores... min: -1.4750 max: +1.0000 avg: -0.4863

Generation # 27
    PureBuyer scores...   min: -1.4625 max: +0.6250 avg: -1.2133
    PureSeller scores...  min: -0.2500 max: +1.0000 avg: +0.1232
    all fitness scores... min: -1.4625 max: +1.0000 avg: -0.5451

Generation # 28
    PureBuyer scores...   min: -1.4625 max: +0.7250 avg: -1.0893
    PureSeller scores...  min: -0.3063 max: +1.0000 avg: +0.1076
    all fitness scores... min: -1.4625 max: +1.0000 avg: -0.4909

Generation # 29
   Trade cycle #  38:   Total trades =   6
   Trade cycle #  39:   Total trades =   6
   Trade cycle #  40:   Total trades =   6
    PureBuyer scores...   min: -1.4500 max: +0.7250 avg: -1.1346
    PureSeller scores...  min: -0.3500 max: +1.0000 avg: +0.0906
    all fitness scores... min: -1.4500 max: +1.0000 avg: -0.5220

Generation # 30
   Trade cycle #  38:   Total trades =  13
   Trade cycle #  39:   Total trades =  13
   Trade cycle #  40:   Total trades =  13
    PureBuyer scores...   min: -1.4438 max: +0.8000 avg: -0.8130
    PureSeller scores...  min: -0.2562 max: +1.0000 avg: +0.4958
    all fitness scores... min: -1.4438 max: +1.0000 avg: -0.1586
generation,kind,traders,min_score,max_score,avg_score,moves,cooperations,defections,offers,refusals,wallflowers
1,PureBuyer,24,-1.525,-1.3625,-1.4325521,101,45,56,1233,1132,842
1,PureSeller,24,-0.39375001192092896,-0.0625,-0.21796875,101,36,65,0,0,859
1,all,48,-1.525,-0.0625,-0.8252604,202,81,121,1233,1132,1701
2,PureBuyer,24,-1.6125,-1.3625,-1.4351562,85,36,49,1202,1117,850
2,PureSeller,24,-0.4125,-0.0625,-0.22057292,85,23,62,0,0,875
2,all,48,-1.6125,-0.0625,-0.8278646,170,59,111,1202,1117,1725
3,PureBuyer,24,-1.53125,-1.40625,-1.4471354,97,49,48,1179,1082,867
3,PureSeller,24,-0.325,0.20625,-0.18177083,97,18,79,0,0,863
3,all,48,-1.53125,0.20625,-0.8144531,194,67,127,1179,1082,1730
4,PureBuyer,24,-1.61875,-1.3937499523162842,-1.4445312,99,50,49,1192,1093,842
4,PureSeller,24,-0.375,-0.01875000074505806,-0.18255208,99,21,78,0,0,861
4,all,48,-1.61875,-0.01875000074505806,-0.81354165,198,71,127,1192,1093,1703
5,PureBuyer,24,-1.63125,-1.4,-1.4497396,95,37,58,1165,1070,871
5,PureSeller,24,-0.425,0.03125,-0.2096354,95,9,86,0,0,865
5,all,48,-1.63125,0.03125,-0.8296875,190,46,144,1165,1070,1736
6,PureBuyer,24,-1.61875,-1.38125,-1.4453125,87,33,54,1169,1082,870
6,PureSeller,24,-0.4125,0,-0.2171875,87,10,77,0,0,873
6,all,48,-1.61875,0,-0.83124999391535914,174,43,131,1169,1082,1743
7,PureBuyer,24,-1.575,-1.40625,-1.4453125,99,40,59,1173,1074,862
7,PureSeller,24,-0.4125,-0.081249997019767761,-0.20677084,99,13,86,0,0,861
7,all,48,-1.575,-0.081249997019767761,-0.82604164,198,53,145,1173,1074,1723
8,PureBuyer,24,-1.61875,-1.40625,-1.4533854,94,37,57,1148,1054,880
8,PureSeller,24,-0.38125,-0.01875000074505806,-0.20130208,94,3,91,0,0,866
8,all,48,-1.61875,-0.01875000074505806,-0.82734376,188,40,148,1148,1054,1746
9,PureBuyer,24,-1.53125,-1.4,-1.4484375,88,40,48,1178,1090,865
9,PureSeller,24,-0.325,-0.0625,-0.19973958,88,14,74,0,0,872
9,all,48,-1.53125,-0.0625,-0.8240885,176,54,122,1178,1090,1737
10,PureBuyer,24,-1.5437500476837158,-1.40625,-1.4546875,87,45,42,1164,1077,876
10,PureSeller,24,-0.38125,0,-0.17708333,87,10,77,0,0,873
10,all,48,-1.5437500476837158,0,-0.8158854,174,55,119,1164,1077,1749
11,PureBuyer,24,-1.6,-1.38125,-1.4382813,111,55,56,1219,1108,842
11,PureSeller,24,-0.425,-0.0625,-0.18854167,111,33,78,0,0,849
11,all,48,-1.6,-0.0625,-0.8134115,222,88,134,1219,1108,1691
12,PureBuyer,24,-1.6,-1.3937499523162842,-1.4510417,96,58,38,1202,1106,857
12,PureSeller,24,-0.38125,0,-0.15911458,96,26,70,0,0,864
12,all,48,-1.6,0,-0.80507815,192,84,108,1202,1106,1721
13,PureBuyer,24,-1.53125,-1.375,-1.4351562,122,67,55,1262,1140,829
13,PureSeller,24,-0.3375,-0.0625,-0.17916666,122,51,71,0,0,838
13,all,48,-1.53125,-0.0625,-0.80716145,244,118,126,1262,1140,1667
14,PureBuyer,24,-1.5437500476837158,-1.3875,-1.445052,92,58,34,1213,1121,860
14,PureSeller,24,-0.325,0,-0.16432291,92,32,60,0,0,868
14,all,48,-1.5437500476837158,0,-0.8046875,184,90,94,1213,1121,1728
15,PureBuyer,24,-1.6062500476837158,-1.3937499523162842,-1.4497396,108,69,39,1225,1117,850
15,PureSeller,24,-0.34375,-0.05,-0.14505208,108,37,71,0,0,852
15,all,48,-1.6062500476837158,-0.05,-0.7973958,216,106,110,1225,1117,1702
16,PureBuyer,24,-1.53125,-1.3625,-1.4364583,109,63,46,1251,1142,848
16,PureSeller,24,-0.38125,0,-0.17682292,109,47,62,0,0,851
16,all,48,-1.53125,0,-0.8066406,218,110,108,1251,1142,1699
17,PureBuyer,24,-1.53125,-1.3125,-1.4354167,100,49,51,1231,1131,844
17,PureSeller,24,-0.425,0,-0.20390625,100,36,64,0,0,860
17,all,48,-1.53125,0,-0.81966144,200,85,115,1231,1131,1704
18,PureBuyer,24,-1.61875,-1.40625,-1.4661459,121,104,17,1220,1099,847
18,PureSeller,24,-0.16875,0.125,-0.044791665,121,42,79,0,0,839
18,all,48,-1.61875,0.125,-0.7554687,242,146,96,1220,1099,1686
19,PureBuyer,24,-1.4812500476837158,-0.45,-1.3911458,164,141,23,1330,1166,791
19,PureSeller,24,-0.2125,0.85,-0.040625,164,110,54,0,0,796
19,all,48,-1.4812500476837158,0.85,-0.7158854,328,251,77,1330,1166,1587
20,PureBuyer,24,-1.5625,-1.375,-1.4492188,126,99,27,1264,1138,843
20,PureSeller,24,-0.26875001192092896,0.10625000298023224,-0.088802084,126,60,66,0,0,834
20,all,48,-1.5625,0.10625000298023224,-0.7690104,252,159,93,1264,1138,1677
21,PureBuyer,24,-1.49375,-0.375,-1.3911458,178,154,24,1338,1160,789
21,PureSeller,24,-0.18125000596046448,0.85,-0.017187499,178,117,61,0,0,782
21,all,48,-1.49375,0.85,-0.70416665,356,271,85,1338,1160,1571
22,PureBuyer,24,-1.50625,-0.3,-1.3494792,203,171,32,1372,1169,765
22,PureSeller,24,-0.225,0.925,-0.0145833315,203,145,58,0,0,757
22,all,48,-1.50625,0.925,-0.6820313,406,316,90,1372,1169,1522
23,PureBuyer,24,-1.5187499523162842,0.575,-1.259375,267,236,31,1423,1156,739
23,PureSeller,24,-0.24375000596046448,0.925,0.071875,267,210,57,0,0,693
23,all,48,-1.5187499523162842,0.925,-0.59374999635231995,534,446,88,1423,1156,1432
24,PureBuyer,24,-1.5125,-1.2875,-1.415625,171,124,47,1372,1201,762
24,PureSeller,24,-0.34375,0.125,-0.096354164,171,107,64,0,0,789
24,all,48,-1.5125,0.125,-0.7559896,342,231,111,1372,1201,1551
25,PureBuyer,24,-1.50625,0.25,-1.3145833,264,225,39,1431,1167,745
25,PureSeller,24,-0.18125000596046448,1,0.059895832,264,192,72,0,0,696
25,all,48,-1.50625,1,-0.6273438,528,417,111,1431,1167,1441
26,PureBuyer,24,-1.475,0.775,-1.1583333,356,325,31,1518,1162,692
26,PureSeller,24,-0.23125,1,0.18567708,356,300,56,0,0,604
26,all,48,-1.475,1,-0.48632812,712,625,87,1518,1162,1296
27,PureBuyer,24,-1.4625,0.625,-1.2132813,310,278,32,1473,1163,705
27,PureSeller,24,-0.25,1,0.12317709,310,253,57,0,0,650
27,all,48,-1.4625,1,-0.5450521,620,531,89,1473,1163,1355
28,PureBuyer,24,-1.4625,0.725,-1.0893229,401,334,67,1660,1259,612
28,PureSeller,24,-0.30625,1,0.10755209,401,363,38,0,0,559
28,all,48,-1.4625,1,-0.4908854,802,697,105,1660,1259,1171
29,PureBuyer,24,-1.45,0.725,-1.1346354,418,335,83,1726,1308,610
29,PureSeller,24,-0.35,1,0.090625,418,370,48,0,0,542
29,all,48,-1.45,1,-0.5220052,836,705,131,1726,1308,1152
30,PureBuyer,24,-1.44375,0.8,-0.8130208,620,586,34,1829,1209,462
30,PureSeller,24,-0.25625,1,0.49583334,620,582,38,0,0,340
30,all,48,-1.44375,1,-0.15859374,1240,1168,72,1829,1209,802
)dict";

// Records of format 2 ("zstd2"), tables by columns: the same texts, each
// table in its column form (sweep/run/columnar.h), with the first lines of
// market.csv and lineage.csv of the same run of examples/refusal.toml after
// those of network.csv.
constexpr std::string_view kColumns = R"dict(trader,kind,states,behaviour,moves_vs_AllC,moves_vs_AllD,moves_vs_TitForTat,machine
PureBuyer 1
PureBuyer 2
PureBuyer 3
PureBuyer 4
PureBuyer 5
PureBuyer 6
PureBuyer 7
PureBuyer 8
PureBuyer 9
PureBuyer 10
PureBuyer 11
PureBuyer 12
PureBuyer 13
PureBuyer 14
PureBuyer 15
PureBuyer 16
PureBuyer 17
PureBuyer 18
PureBuyer 19
PureBuyer 20
PureBuyer 21
PureBuyer 22
PureBuyer 23
PureBuyer 24
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
18
13
20
20
13
21
21
16
18
10
18
16
16
14
18
15
20
13
21
19
19
17
17
21
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
cddccddccd
cdccdccdcc
ccddccdccd
cccccccccc
dcdcdcdcdc
ccccccddcc
cccccccccc
dcdcdcdcdc
dcdcdcdcdc
ccddcccddc
dcdcdcdcdc
dcdcdcdcdc
dcdcdcdcdc
dcdcdcdcdc
dcdcdcdcdc
cccccccccc
cdccdccdcc
dcdcdcdcdc
cccccccccc
dcccdcddcd
ccccdcccdc
cccccccccc
cdccdccdcc
cccccccccc
cccdccdccd
cddcdcdcdc
cdcdccdddd
cdcddccccc
dcccdddddd
cccccccccc
cddddddddd
dddddddddd
dccdcdcddc
cdcdcdcdcd
dccddcdcdc
dddddddddd
dccddddddd
dccdcdcddc
dccdcdcdcc
cdccdcdcdc
cdcddcddcd
dccddddddd
cdccdccdcc
dddddddddd
cccdcdcdcd
cdcccccccc
cdccdccdcc
cccccccccc
cddcccdddc
cdcdcdcdcd
ccdddddddd
cccccccccc
dcdcdcdcdc
ccccccdddc
cccccccccc
dcdcdcccdc
dcdcdcdcdc
ccdddcdccc
dcdcdcdcdc
dcddcddcdd
dcdcdcdcdc
dcdcdcdcdc
dcdcdccccd
cccccccccc
cdccdccdcc
dcdcdcdcdc
cccccccccc
dcccccdcdc
ccccdcdccc
cccccccccc
cdcdcdcccd
cccccccccc
c1/2 d3/4 c5/6 d7/2 d1/2 c8/9 c10/4 c0/3 c11/12 d13/11 c14/9 c8/14 d0/3 c7/2 d15/4 d9/16 d17/0 d2/8
c1/2 d3/4 d5/6 c0/1 c2/7 d8/6 d9/10 c8/6 c10/11 c3/4 c7/12 c9/10 d4/10
c1/2 c3/4 d5/6 d7/8 c9/7 c4/10 c4/11 d9/7 d6/12 c13/10 d14/15 d14/16 d17/8 c7/8 c18/16 d6/19 c12/4 d18/16 c0/19 d0/19
c1/2 c3/4 d5/6 c0/7 c8/9 c10/11 c8/12 d0/7 c13/14 c15/4 c16/17 d1/12 d16/17 d3/4 d18/19 c18/19 c5/6 d15/4 c10/17 d13/14
d1/2 c0/0 c3/4 d5/6 c7/8 c9/6 d10/11 c12/6 c10/11 c0/3 c1/2 d9/6 d5/8
c1/2 c3/2 c4/0 c5/6 d7/8 c9/10 d9/2 c11/4 d12/13 c14/15 d1/2 c13/16 c0/17 d18/10 c19/5 c3/20 d3/2 d19/5 c12/13 d13/16 d11/4
c1/2 c3/4 d5/6 c0/7 c8/0 c9/10 d9/2 d11/5 d12/13 c1/14 d1/2 d15/16 c9/17 d16/18 d19/18 d20/10 d3/4 c12/13 c20/10 c5/6 c16/18
d1/0 c2/3 d4/5 d6/7 c0/2 c6/8 c9/10 d9/9 c1/0 d11/12 d13/11 c14/15 c6/7 c4/5 d4/3 d13/0
d1/2 c0/0 c3/4 c4/5 c6/5 d7/8 c8/9 c1/2 c10/11 c7/8 d12/13 d2/14 c15/5 d4/5 c16/17 d5/5 c5/5 d0/0
c1/2 c3/4 d5/0 d6/2 d7/8 c0/9 d5/4 c5/0 c5/4 d0/9
d1/2 c0/0 c3/4 c5/6 c0/7 d7/0 d8/9 d10/6 c1/2 c11/12 c2/13 d1/7 d14/15 d11/12 c3/16 c10/6 d9/17 d3/16
d1/0 c2/3 d4/5 d6/7 c0/2 c8/9 d10/11 d12/0 c6/7 c1/0 c13/7 c8/14 c4/5 d4/15 d6/6 d8/14
d1/2 c0/0 c3/4 d3/4 c5/6 c7/7 d8/9 d10/11 c1/2 d12/6 c13/6 c8/9 c0/14 d15/11 d15/6 c12/6
d1/2 c0/0 c3/4 c4/5 c6/5 d7/8 c8/9 c1/2 c4/10 c7/8 d2/11 c12/13 c5/5 d0/0
d1/2 c0/3 c4/5 d6/7 c8/9 c7/9 c10/9 c0/11 d12/13 d14/12 d9/9 d8/9 c15/16 c14/12 c12/13 d1/10 d2/17 c6/8
c1/2 c3/4 d3/4 c0/5 c6/7 d1/2 d8/9 c0/10 c11/12 c2/13 d6/7 d1/9 d12/7 d14/4 c3/9
c1/2 d3/4 d5/6 c0/0 c7/8 c3/4 c9/10 c11/2 c12/2 d3/13 d14/2 d6/15 c6/15 d11/2 c16/17 c5/6 d1/18 d18/19 c1/18 d0/0
d1/2 c0/0 c3/4 c5/6 c7/8 c9/6 d7/8 c1/2 d9/6 c10/2 c11/6 d3/12 d5/6
c1/2 c3/0 d4/5 c0/6 c0/7 c8/9 d1/2 d10/2 d11/12 c13/2 d3/0 c14/15 c10/2 c16/8 d0/7 d15/9 c7/17 d18/19 c15/9 d11/20 c4/5
d1/2 c3/4 d5/6 c7/2 c1/8 c9/10 d11/12 c13/13 c13/2 c0/14 c8/15 d14/16 d5/0 d17/16 d9/10 c1/2 c8/18 c11/12 d13/13
c1/2 c3/4 c5/6 c7/8 d8/0 c9/1 c7/10 c11/11 d1/2 c3/11 d5/6 d12/13 c6/14 c8/0 d15/16 c17/2 d7/10 c0/18 d17/2
c1/2 c3/4 d5/4 c0/6 c7/8 c9/10 d0/6 c11/12 c13/4 c0/14 d1/15 d3/4 d1/16 c1/16 d13/4 d0/14 d7/8
c1/2 d3/4 d5/4 c0/6 c7/8 c3/4 d0/6 c9/10 c11/2 d1/2 d1/12 c13/14 c1/12 c10/15 d1/16 d13/6 d9/10
c1/2 c3/2 c4/0 c5/6 d7/8 c9/10 d9/11 c12/4 d13/14 c1/15 d1/2 c13/14 c16/17 c0/18 d11/10 d3/19 d5/6 d3/2 d20/5 d12/4 d16/17
generation,kind,traders,trading,partners_mean,partners_max,loyalty_mean,repeat_rate,pairs,density,components,largest_component
1
2
3
4
5
6
7
8
1
2
3
4
5
6
7
8
1
2
3
4
5
6
7
8
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
48
48
48
48
48
48
48
48
23
24
22
24
23
23
23
24
24
24
24
24
24
24
24
24
47
48
46
48
47
47
47
48
5
4.583333333333333
4.583333333333333
4.708333333333333
4.291666666666667
4.625
4.291666666666667
4.416666666666667
5
4.583333333333333
4.583333333333333
4.708333333333333
4.291666666666667
4.625
4.291666666666667
4.416666666666667
5
4.583333333333333
4.583333333333333
4.708333333333333
4.291666666666667
4.625
4.291666666666667
4.416666666666667
16
12
10
11
10
12
11
13
6
6
6
7
6
6
5
6
16
12
10
11
10
12
11
13
0.37684148029921355
0.39738549285963076
0.35683785911058635
0.41938131313131316
0.39699625317474285
0.3862762919466378
0.36787089012152946
0.440854168979169
0.3002645502645503
0.291657647907648
0.3012170019522961
0.2853918650793651
0.3113460735171262
0.2891617063492064
0.2837797619047619
0.31144179894179896
0.3377383670900237
0.3445215703836391
0.3278182814627826
0.3523865891053389
0.3532599912219173
0.3366858652585876
0.3249307395427545
0.37614798396048393
0.2925531914893617
0.08620689655172414
0.13008130081300814
0.2925170068027211
0.3125
0.14166666666666666
0.03225806451612903
0.32167832167832167
0.4117647058823529
0.14655172413793102
0.19008264462809918
0.3129251700680272
0.3146853146853147
0.12605042016806722
0.05434782608695652
0.34965034965034963
0.352
0.11637931034482758
0.1598360655737705
0.30272108843537415
0.313588850174216
0.13389121338912133
0.043243243243243246
0.3356643356643357
















120
110
110
113
103
111
103
106
















0.20833333333333334
0.1909722222222222
0.1909722222222222
0.19618055555555555
0.17881944444444445
0.19270833333333334
0.17881944444444445
0.1840277777777778
















2
1
3
1
2
2
2
1
















0.9791666666666666
1
0.9583333333333334
1
0.9791666666666666
0.9791666666666666
0.9791666666666666
1
generation,trader,kind,states,behaviour,family,first_move,coop_random,p_cc,p_cd,p_dc,p_dd
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
PureBuyer 1
PureBuyer 2
PureBuyer 3
PureBuyer 4
PureBuyer 5
PureBuyer 6
PureBuyer 7
PureBuyer 8
PureBuyer 9
PureBuyer 10
PureBuyer 11
PureBuyer 12
PureBuyer 13
PureBuyer 14
PureBuyer 15
PureBuyer 16
PureBuyer 17
PureBuyer 18
PureBuyer 19
PureBuyer 20
PureBuyer 21
PureBuyer 22
PureBuyer 23
PureBuyer 24
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
16
18
10
16
14
20
19
11
15
18
10
4
16
12
16
20
10
19
14
19
22
16
16
19
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
other
c0000
d0101
c1110
d0001
d0101
c1010
d1010
c0101
c1011
d0110
c1110
c0101
d1101
c1101
c1000
d1101
d0001
d0010
c1011
c1101
d1001
d1101
c0100
d0000
c
d
c
d
d
c
d
c
c
d
c
c
d
c
c
d
d
d
c
c
d
d
c
d
0.21867220047947916
0.5181715408577617
0.6389159965898169
0.37554066162833966
0.4711406973164176
0.5984612885718205
0.5265644577562062
0.538246619083396
0.6216804712872787
0.4741460561557579
0.6477836414947612
0.4921875
0.5167262109473104
0.6368751924810937
0.37822753906131795
0.5334280089265921
0.43979515364203936
0.39442861808682844
0.7733093233843555
0.5588967876689123
0.42913162847110325
0.6018581175407065
0.33358187763912056
0.37093522066558915
0.355784055475397
0.4323792255516523
0.6933449027979283
0.01912974377132705
0.06230683607026019
0.7738083230752085
0.9737541961337743
0.298161962198114
0.6527251691164397
0.3117581278541682
0.7409404955758788
0
0.5461811848332038
0.752226528034569
0.6334255121056437
0.5435800166435413
0.35215308672719486
0.4774630031050934
0.9481344253859336
0.5507488462890596
0.5157220098809961
0.5807514984120509
0.030126489493369955
0.49883060519374767
0.3081935795006255
0.598326513630172
0.6610884765810259
0.30071176267451655
0.8042431505507952
0.3288233301632912
0.07450059319596734
0.6102185819585434
0.2700224142071317
0.5244421742870766
0.7995587234105319
1
0.5739434881757158
0.5906250120555325
0.3070995137769951
0.6152769580633237
0.35215308672719486
0.42074513767308985
0.4770141179133138
0.5635710702967099
0.25745983252002136
0.5396358393313113
0.5507287971073029
0.10077892342364925
0.14378166301785358
0.3616705368629727
0.6927834592671607
0.3325701184190804
0.3549373310324746
0.9090219698899397
0.9452787250964352
0.4813515974657547
0.8252464137479497
0.6856293564166817
0.6323078188717962
0
0.3074077983284689
0.2520985422744641
0.395446092945394
0.344428573704519
0.26167823726530015
0.563767862307435
0.9524239201167438
0.37739443881538776
0.3638728496337622
0.4950214199479121
0.1911632240443819
0.41891863248852096
0.19832496648318507
0.7148717765707433
0.41761176336042494
0.6967387976827394
0.6830874088422522
0.39673134285640765
0.1486200330301112
0.7594404510491541
0.9131029314511103
0.3924119174901441
0.18096364029583964
0.9375
0.6673088668263867
0.8686684794270343
0.21716055195941866
0.6535630837697308
0.7802819484190249
0.17455601040800517
0.9766494395158164
0.7130387345991228
0.5821604874600907
0.8825605583285189
0.48750545038401116
0.42549916535168086
trader,partner,sum_payoff,payoffs,refusals,expected_payoff,trades,cooperations,history
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 1
PureBuyer 11
PureBuyer 14
PureBuyer 3
PureBuyer 24
PureBuyer 2
PureBuyer 20
PureBuyer 23
PureBuyer 21
PureBuyer 17
PureBuyer 12
PureBuyer 9
PureBuyer 13
PureBuyer 22
PureBuyer 8
PureBuyer 19
PureBuyer 18
PureBuyer 5
PureBuyer 4
PureBuyer 10
PureBuyer 16
PureBuyer 7
PureBuyer 15
PureBuyer 6
PureSeller 11
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
-1.5
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
6
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
5
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
-0.071428575
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
1
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
1























c
generation,kind,traders,games,cc,cd,dc,dd,trade_payoff,refusal_payoff,wallflower_payoff,wallflower_cycles,isolated,score_mean,score_sd,seller_gain,efficiency
1
2
3
4
5
6
7
8
1
2
3
4
5
6
7
8
1
2
3
4
5
6
7
8
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
48
48
48
48
48
48
48
48
211
140
145
171
167
143
116
167
211
140
145
171
167
143
116
167
422
280
290
342
334
286
232
334
77
22
21
30
25
29
13
45
77
22
21
30
25
29
13
45
154
44
42
60
50
58
26
90
47
58
36
57
57
36
37
55
30
16
36
35
38
37
26
26
77
74
72
92
95
73
63
81
30
16
36
35
38
37
26
26
47
58
36
57
57
36
37
55
77
74
72
92
95
73
63
81
57
44
52
49
47
41
40
41
57
44
52
49
47
41
40
41
114
88
104
98
94
82
80
82
-14
-106
-31
-63
-60
-10
-49
-54
54
62
-31
25
16
-14
-5
62
40
-44
-62
-38
-44
-24
-54
8
-868
-833
-885
-846.5
-854.5
-900
-863
-863.5
0
0
0
0
0
0
0
0
-868
-833
-885
-846.5
-854.5
-900
-863
-863.5
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
729
790
728
738
746
760
803
743
749
820
815
789
793
817
844
793
1478
1610
1543
1527
1539
1577
1647
1536
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
-0.9187500091890494
-0.9781250034769376
-0.9541666681567827
-0.947395828862985
-0.952604167163372
-0.9479166691501936
-0.9500000054637591
-0.9557291716337204
0.056249999053155385
0.06458333460614085
-0.03229166675979892
0.02604166705471774
0.016666666449358065
-0.014583333705862364
-0.005208333410943548
0.06458333561507364
-0.43125000506794703
-0.4567708344353984
-0.4932291674582909
-0.4606770809041336
-0.46796875035700697
-0.48125000142802793
-0.47760416943735134
-0.44557291800932336
0.16890425680267088
0.09341955707512505
0.06349895460550671
0.11507352631126308
0.061235032472616094
0.04982608678265385
0.06535162249462173
0.07024687159775829
0.19165534167009396
0.07497106075363753
0.10495017954659865
0.08584117167617543
0.0702179153254237
0.08098246574365912
0.08259438088612639
0.23539823883418845
0.5198908183421269
0.5281894606808366
0.46902740672758136
0.4971925695551529
0.48909265956499937
0.47148507728655403
0.4782302364483135
0.5389182498485601
















0.3222748815165877
1.2
0
0.5146198830409356
0.45508982035928147
-0.02797202797202797
0.3793103448275862
0.6946107784431137
















0.020833333333333332
-0.022916666666666665
-0.03229166666666667
-0.019791666666666666
-0.022916666666666665
-0.0125
-0.028125
0.004166666666666667
generation,trader,kind,id,parent1,parent2,elite,crossover_from,crossover_to,mutations
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
1
PureBuyer 1
PureBuyer 2
PureBuyer 3
PureBuyer 4
PureBuyer 5
PureBuyer 6
PureBuyer 7
PureBuyer 8
PureBuyer 9
PureBuyer 10
PureBuyer 11
PureBuyer 12
PureBuyer 13
PureBuyer 14
PureBuyer 15
PureBuyer 16
PureBuyer 17
PureBuyer 18
PureBuyer 19
PureBuyer 20
PureBuyer 21
PureBuyer 22
PureBuyer 23
PureBuyer 24
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
PureBuyer
1
2
3
4
5
6
7
8
9
10
11
12
13
14
15
16
17
18
19
20
21
22
23
24
















































0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0









































































Current Date and Time: Sun Jan 03 22:57:18 2027


GMax=20, IMax=40
randSeed=1
mutation rate= 0.005
TraderCount Total= 48:  PureBuyer=24,    PureSeller=24,   BuyerSeller= 0
ElitePercents:          ElitePerPB=0.00, ElitePerPS=0.00, ElitePerBS=0.00
EliteCounts:            EliteCntPB=0,    EliteCntPS=0,    EliteCntBS=0
BuyerQuota=2,  SellerQuota=1
InitExpPayoff=+1.00
H=+2.00, C=+1.00, D=-1.00, L=-2.00, R=-0.500, W=+0.000
FsmStates=16
FsmMemory=1


Generation #  1
    PureBuyer scores...   min: -1.1375 max: -0.1625 avg: -0.9188
    PureSeller scores...  min: -0.3000 max: +0.7750 avg: +0.0562
    all fitness scores... min: -1.1375 max: +0.7750 avg: -0.4313

Generation #  2
    PureBuyer scores...   min: -1.2250 max: -0.9000 avg: -0.9781
    PureSeller scores...  min: -0.1250 max: +0.3000 avg: +0.0646
    all fitness scores... min: -1.2250 max: +0.3000 avg: -0.4568

Generation #  3
    PureBuyer scores...   min: -1.1500 max: -0.9000 avg: -0.9542
    PureSeller scores...  min: -0.2500 max: +0.1500 avg: -0.0323
    all fitness scores... min: -1.1500 max: +0.1500 avg: -0.4932

Generation #  4
    PureBuyer scores...   min: -1.2375 max: -0.5875 avg: -0.9474
    PureSeller scores...  min: -0.2500 max: +0.2000 avg: +0.0260
    all fitness scores... min: -1.2375 max: +0.2000 avg: -0.4607

Generation #  5
    PureBuyer scores...   min: -1.1500 max: -0.9000 avg: -0.9526
    PureSeller scores...  min: -0.1000 max: +0.1750 avg: +0.0167
    all fitness scores... min: -1.1500 max: +0.1750 avg: -0.4680

Generation #  6
    PureBuyer scores...   min: -1.0875 max: -0.9000 avg: -0.9479
    PureSeller scores...  min: -0.2500 max: +0.1750 avg: -0.0146
    all fitness scores... min: -1.0875 max: +0.1750 avg: -0.4813

Generation #  7
    PureBuyer scores...   min: -1.1625 max: -0.9000 avg: -0.9500
    PureSeller scores...  min: -0.2500 max: +0.1250 avg: -0.0052
    all fitness scores... min: -1.1625 max: +0.1250 avg: -0.4776

Generation #  8
    PureBuyer scores...   min: -1.2375 max: -0.9000 avg: -0.9557
    PureSeller scores...  min: -0.2000 max: +1.0750 avg: +0.0646
    all fitness scores... min: -1.2375 max: +1.0750 avg: -0.4456

Generation #  9
    PureBuyer scores...   min: -1.0375 max: -0.4250 avg: -0.9245
    PureSeller scores...  min: -0.2000 max: +0.2000 avg: +0.0177
    all fitness scores... min: -1.0375 max: +0.2000 avg: -0.4534

Generation # 10
    PureBuyer scores...   min: -1.1375 max: -0.8250 avg: -0.9625
    PureSeller scores...  min: -0.0500 max: +0.3000 avg: +0.1125
    all fitness scores... min: -1.1375 max: +0.3000 avg: -0.4250

Generation # 11
    PureBuyer scores...   min: -1.1250 max: -0.9000 avg: -0.9578
    PureSeller scores...  min: -0.1750 max: +0.2250 avg: +0.0677
    all fitness scores... min: -1.1250 max: +0.2250 avg: -0.4451

Generation # 12
    PureBuyer scores...   min: -1.1125 max: +0.0125 avg: -0.8760
    PureSeller scores...  min: -0.1250 max: +0.9250 avg: +0.2292
    all fitness scores... min: -1.1125 max: +0.9250 avg: -0.3234

Generation # 13
    PureBuyer scores...   min: -1.1125 max: +0.7750 avg: -0.8016
    PureSeller scores...  min: +0.0500 max: +1.0000 avg: +0.3313
    all fitness scores... min: -1.1125 max: +1.0000 avg: -0.2352

Generation # 14
    PureBuyer scores...   min: -1.0375 max: -0.2125 avg: -0.8953
    PureSeller scores...  min: +0.0500 max: +1.0000 avg: +0.3281
    all fitness scores... min: -1.0375 max: +1.0000 avg: -0.2836

Generation # 15
    PureBuyer scores...   min: -1.1375 max: +0.0250 avg: -0.7427
    PureSeller scores...  min: -0.1250 max: +0.9250 avg: +0.3260
    all fitness scores... min: -1.1375 max: +0.9250 avg: -0.2083

Generation # 16
    PureBuyer scores...   min: -1.0625 max: +0.5250 avg: -0.8063
    PureSeller scores...  min: -0.1250 max: +1.0000 avg: +0.3073
    all fitness scores... min: -1.0625 max: +1.0000 avg: -0.2495

Generation # 17
    PureBuyer scores...   min: -1.0000 max: +0.9375 avg: -0.7073
    PureSeller scores...  min: -0.0750 max: +0.9250 avg: +0.3750
    all fitness scores... min: -1.0000 max: +0.9375 avg: -0.1661

Generation # 18
    PureBuyer scores...   min: -1.0250 max: +0.8750 avg: -0.7740
    PureSeller scores...  min: +0.0000 max: +0.8500 avg: +0.2083
    all fitness scores... min: -1.0250 max: +0.8750 avg: -0.2828

Generation # 19
   Trade cycle #  38:   Total trades =   5
   Trade cycle #  39:   Total trades =   5
   Trade cycle #  40:   Total trades =   5
    PureBuyer scores...   min: -1.1000 max: +0.8250 avg: -0.8036
    PureSeller scores...  min: -0.0500 max: +1.0000 avg: +0.2094
    all fitness scores... min: -1.1000 max: +1.0000 avg: -0.2971

Generation # 20
   Trade cycle #  38:   Total trades =   8
   Trade cycle #  39:   Total trades =   8
   Trade cycle #  40:   Total trades =   8
    PureBuyer scores...   min: -0.9875 max: +0.8875 avg: -0.6932
    PureSeller scores...  min: -0.0250 max: +0.9250 avg: +0.2990
    all fitness scores... min: -0.9875 max: +0.9250 avg: -0.1971
generation,kind,traders,min_score,max_score,avg_score,moves,cooperations,defections,offers,refusals,wallflowers
1
2
3
4
5
6
7
8
9
10
11
12
13
14
15
16
17
18
19
20
1
2
3
4
5
6
7
8
9
10
11
12
13
14
15
16
17
18
19
20
1
2
3
4
5
6
7
8
9
10
11
12
13
14
15
16
17
18
19
20
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
-1.1375
-1.225
-1.15
-1.2375
-1.15
-1.0875
-1.1625
-1.2375
-1.0375
-1.1375
-1.125
-1.1125
-1.1125
-1.0375
-1.1375
-1.0625
-1
-1.025
-1.1
-0.9875
-0.3
-0.125
-0.25
-0.25
-0.1
-0.25
-0.25
-0.2
-0.2
-0.05
-0.175
-0.125
0.05
0.05
-0.125
-0.125
-0.075
0
-0.05
-0.025
-1.1375
-1.225
-1.15
-1.2375
-1.15
-1.0875
-1.1625
-1.2375
-1.0375
-1.1375
-1.125
-1.1125
-1.1125
-1.0375
-1.1375
-1.0625
-1
-1.025
-1.1
-0.9875
-0.1625
-0.9
-0.9
-0.5875
-0.9
-0.9
-0.9
-0.9
-0.425
-0.825
-0.9
0.0125
0.775
-0.2125
0.025
0.525
0.9375
0.875
0.825
0.8875
0.775
0.3
0.15
0.2
0.175
0.175
0.125
1.075
0.2
0.3
0.225
0.925
1
1
0.925
1
0.925
0.85
1
0.925
0.775
0.3
0.15
0.2
0.175
0.175
0.125
1.075
0.2
0.3
0.225
0.925
1
1
0.925
1
0.9375
0.875
1
0.925
-0.91875000918904937
-0.978125
-0.95416665
-0.9473958
-0.9526042
-0.9479167
-0.95
-0.9557292
-0.9244792
-0.9625
-0.9578125
-0.87604165
-0.8015625
-0.8953125
-0.7427083
-0.80625004
-0.70729166
-0.7739583
-0.80364585
-0.69322914
0.056249999053155385
0.06458333
-0.032291666
0.026041668
0.016666666
-0.014583333
-0.0052083335
0.06458334
0.017708333
0.112500004
0.067708336
0.22916667
0.33125000027939677
0.328125
0.32604167
0.30729166
0.375
0.20833333
0.209375
0.29895833
-0.43125
-0.45677084
-0.49322918
-0.4606771
-0.46796876
-0.48125
-0.47760418
-0.4455729
-0.4533854
-0.425
-0.4450521
-0.3234375
-0.23515625
-0.28359374
-0.20833333
-0.24947917
-0.16614583
-0.2828125
-0.2971354
-0.19713542
211
140
145
171
167
143
116
167
189
204
208
289
345
317
380
350
477
443
352
462
211
140
145
171
167
143
116
167
189
204
208
289
345
317
380
350
477
443
352
462
422
280
290
342
334
286
232
334
378
408
416
578
690
634
760
700
954
886
704
924
124
80
57
87
82
65
50
100
104
137
131
234
309
287
333
310
416
323
269
374
107
38
57
65
63
66
39
71
106
99
120
193
264
229
306
285
411
326
254
373
231
118
114
152
145
131
89
171
210
236
251
427
573
516
639
595
827
649
523
747
87
60
88
84
85
78
66
67
85
67
77
55
36
30
47
40
61
120
83
88
104
102
88
106
104
77
77
96
83
105
88
96
81
88
74
65
66
117
98
89
191
162
176
190
189
155
143
163
168
172
165
151
117
118
121
105
127
237
181
177
1947
1806
1915
1864
1876
1943
1842
1894
2014
1964
2089
2083
2160
2202
2216
2288
2515
2353
2177
2359
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
1947
1806
1915
1864
1876
1943
1842
1894
2014
1964
2089
2083
2160
2202
2216
2288
2515
2353
2177
2359
1736
1666
1770
1693
1709
1800
1726
1727
1825
1760
1881
1794
1815
1885
1836
1938
2038
1910
1825
1897
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
1736
1666
1770
1693
1709
1800
1726
1727
1825
1760
1881
1794
1815
1885
1836
1938
2038
1910
1825
1897
729
790
728
738
746
760
803
743
730
738
672
645
621
566
572
541
519
585
645
552
749
820
815
789
793
817
844
793
771
756
752
671
615
643
580
610
483
517
608
498
1478
1610
1543
1527
1539
1577
1647
1536
1501
1494
1424
1316
1236
1209
1152
1151
1002
1102
1253
1050

Current Date and Time: Sun Jan 03 23:00:09 2027


GMax=30, IMax=40
randSeed=1
mutation rate= 0.007
TraderCount Total= 48:  PureBuyer=24,    PureSeller=24,   BuyerSeller= 0
ElitePercents:          ElitePerPB=0.00, ElitePerPS=0.00, ElitePerBS=0.00
EliteCounts:            EliteCntPB=0,    EliteCntPS=0,    EliteCntBS=0
BuyerQuota=2,  SellerQuota=1
InitExpPayoff=+1.00
H=+2.25, C=+1.00, D=-1.00, L=-2.00, R=-1.000, W=-0.250
FsmStates=16
FsmMemory=1


Generation #  1
    PureBuyer scores...   min: -1.5250 max: -1.3625 avg: -1.4326
    PureSeller scores...  min: -0.3938 max: -0.0625 avg: -0.2180
    all fitness scores... min: -1.5250 max: -0.0625 avg: -0.8253

Generation #  2
    PureBuyer scores...   min: -1.6125 max: -1.3625 avg: -1.4352
    PureSeller scores...  min: -0.4125 max: -0.0625 avg: -0.2206
    all fitness scores... min: -1.6125 max: -0.0625 avg: -0.8279

Generation #  3
    PureBuyer scores...   min: -1.5312 max: -1.4062 avg: -1.4471
    PureSeller scores...  min: -0.3250 max: +0.2062 avg: -0.1818
    all fitness scores... min: -1.5312 max: +0.2062 avg: -0.8145

Generation #  4
    PureBuyer scores...   min: -1.6187 max: -1.3937 avg: -1.4445
    PureSeller scores...  min: -0.3750 max: -0.0188 avg: -0.1826
    all fitness scores... min: -1.6187 max: -0.0188 avg: -0.8135

Generation #  5
    PureBuyer scores...   min: -1.6313 max: -1.4000 avg: -1.4497
    PureSeller scores...  min: -0.4250 max: +0.0312 avg: -0.2096
    all fitness scores... min: -1.6313 max: +0.0312 avg: -0.8297

Generation #  6
    PureBuyer scores...   min: -1.6187 max: -1.3813 avg: -1.4453
    PureSeller scores...  min: -0.4125 max: +0.0000 avg: -0.2172
    all fitness scores... min: -1.6187 max: +0.0000 avg: -0.8312

Generation #  7
    PureBuyer scores...   min: -1.5750 max: -1.4062 avg: -1.4453
    PureSeller scores...  min: -0.4125 max: -0.0812 avg: -0.2068
    all fitness scores... min: -1.5750 max: -0.0812 avg: -0.8260

Generation #  8
    PureBuyer scores...   min: -1.6187 max: -1.4062 avg: -1.4534
    PureSeller scores...  min: -0.3812 max: -0.0188 avg: -0.2013
    all fitness scores... min: -1.6187 max: -0.0188 avg: -0.8273

Generation #  9
    PureBuyer scores...   min: -1.5312 max: -1.4000 avg: -1.4484
    PureSeller scores...  min: -0.3250 max: -0.0625 avg: -0.1997
    all fitness scores... min: -1.5312 max: -0.0625 avg: -0.8241

Generation # 10
    PureBuyer scores...   min: -1.5438 max: -1.4062 avg: -1.4547
    PureSeller scores...  min: -0.3812 max: +0.0000 avg: -0.1771
    all fitness scores... min: -1.5438 max: +0.0000 avg: -0.8159

Generation # 11
    PureBuyer scores...   min: -1.6000 max: -1.3813 avg: -1.4383
    PureSeller scores...  min: -0.4250 max: -0.0625 avg: -0.1885
    all fitness scores... min: -1.6000 max: -0.0625 avg: -0.8134

Generation # 12
    PureBuyer scores...   min: -1.6000 max: -1.3937 avg: -1.4510
    PureSeller scores...  min: -0.3812 max: +0.0000 avg: -0.1591
    all fitness scores... min: -1.6000 max: +0.0000 avg: -0.8051

Generation # 13
    PureBuyer scores...   min: -1.5312 max: -1.3750 avg: -1.4352
    PureSeller scores...  min: -0.3375 max: -0.0625 avg: -0.1792
    all fitness scores... min: -1.5312 max: -0.0625 avg: -0.8072

Generation # 14
    PureBuyer scores...   min: -1.5438 max: -1.3875 avg: -1.4451
    PureSeller scores...  min: -0.3250 max: +0.0000 avg: -0.1643
    all fitness scores... min: -1.5438 max: +0.0000 avg: -0.8047

Generation # 15
    PureBuyer scores...   min: -1.6063 max: -1.3937 avg: -1.4497
    PureSeller scores...  min: -0.3438 max: -0.0500 avg: -0.1451
    all fitness scores... min: -1.6063 max: -0.0500 avg: -0.7974

Generation # 16
    PureBuyer scores...   min: -1.5312 max: -1.3625 avg: -1.4365
    PureSeller scores...  min: -0.3812 max: +0.0000 avg: -0.1768
    all fitness scores... min: -1.5312 max: +0.0000 avg: -0.8066

Generation # 17
    PureBuyer scores...   min: -1.5312 max: -1.3125 avg: -1.4354
    PureSeller scores...  min: -0.4250 max: +0.0000 avg: -0.2039
    all fitness scores... min: -1.5312 max: +0.0000 avg: -0.8197

Generation # 18
    PureBuyer scores...   min: -1.6187 max: -1.4062 avg: -1.4661
    PureSeller scores...  min: -0.1688 max: +0.1250 avg: -0.0448
    all fitness scores... min: -1.6187 max: +0.1250 avg: -0.7555

Generation # 19
    PureBuyer scores...   min: -1.4813 max: -0.4500 avg: -1.3911
    PureSeller scores...  min: -0.2125 max: +0.8500 avg: -0.0406
    all fitness scores... min: -1.4813 max: +0.8500 avg: -0.7159

Generation # 20
    PureBuyer scores...   min: -1.5625 max: -1.3750 avg: -1.4492
    PureSeller scores...  min: -0.2688 max: +0.1063 avg: -0.0888
    all fitness scores... min: -1.5625 max: +0.1063 avg: -0.7690

Generation # 21
    PureBuyer scores...   min: -1.4937 max: -0.3750 avg: -1.3911
    PureSeller scores...  min: -0.1813 max: +0.8500 avg: -0.0172
    all fitness scores... min: -1.4937 max: +0.8500 avg: -0.7042

Generation # 22
    PureBuyer scores...   min: -1.5063 max: -0.3000 avg: -1.3495
    PureSeller scores...  min: -0.2250 max: +0.9250 avg: -0.0146
    all fitness scores... min: -1.5063 max: +0.9250 avg: -0.6820

Generation # 23
    PureBuyer scores...   min: -1.5187 max: +0.5750 avg: -1.2594
    PureSeller scores...  min: -0.2438 max: +0.9250 avg: +0.0719
    all fitness scores... min: -1.5187 max: +0.9250 avg: -0.5937

Generation # 24
    PureBuyer scores...   min: -1.5125 max: -1.2875 avg: -1.4156
    PureSeller scores...  min: -0.3438 max: +0.1250 avg: -0.0964
    all fitness scores... min: -1.5125 max: +0.1250 avg: -0.7560

Generation # 25
    PureBuyer scores...   min: -1.5063 max: +0.2500 avg: -1.3146
    PureSeller scores...  min: -0.1813 max: +1.0000 avg: +0.0599
    all fitness scores... min: -1.5063 max: +1.0000 avg: -0.6273

Generation # 26
    PureBuyer scores...   min: -1.4750 max: +0.7750 avg: -1.1583
    PureSeller scores...  min: -0.2313 max: +1.0000 avg: +0.1857
    all fitness scores... min: -1.4750 max: +1.0000 avg: -0.4863

Generation # 27
    PureBuyer scores...   min: -1.4625 max: +0.6250 avg: -1.2133
    PureSeller scores...  min: -0.2500 max: +1.0000 avg: +0.1232
    all fitness scores... min: -1.4625 max: +1.0000 avg: -0.5451

Generation # 28
    PureBuyer scores...   min: -1.4625 max: +0.7250 avg: -1.0893
    PureSeller scores...  min: -0.3063 max: +1.0000 avg: +0.1076
    all fitness scores... min: -1.4625 max: +1.0000 avg: -0.4909

Generation # 29
   Trade cycle #  38:   Total trades =   6
   Trade cycle #  39:   Total trades =   6
   Trade cycle #  40:   Total trades =   6
    PureBuyer scores...   min: -1.4500 max: +0.7250 avg: -1.1346
    PureSeller scores...  min: -0.3500 max: +1.0000 avg: +0.0906
    all fitness scores... min: -1.4500 max: +1.0000 avg: -0.5220

Generation # 30
   Trade cycle #  38:   Total trades =  13
   Trade cycle #  39:   Total trades =  13
   Trade cycle #  40:   Total trades =  13
    PureBuyer scores...   min: -1.4438 max: +0.8000 avg: -0.8130
    PureSeller scores...  min: -0.2562 max: +1.0000 avg: +0.4958
    all fitness scores... min: -1.4438 max: +1.0000 avg: -0.1586
generation,kind,traders,min_score,max_score,avg_score,moves,cooperations,defections,offers,refusals,wallflowers
1
2
3
4
5
6
7
8
9
10
11
12
13
14
15
16
17
18
19
20
21
22
23
24
25
26
27
28
29
30
1
2
3
4
5
6
7
8
9
10
11
12
13
14
15
16
17
18
19
20
21
22
23
24
25
26
27
28
29
30
1
2
3
4
5
6
7
8
9
10
11
12
13
14
15
16
17
18
19
20
21
22
23
24
25
26
27
28
29
30
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
PureBuyer
PureSeller
all
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
24
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
48
-1.525
-1.6125
-1.53125
-1.61875
-1.63125
-1.61875
-1.575
-1.61875
-1.53125
-1.5437500476837158
-1.6
-1.6
-1.53125
-1.5437500476837158
-1.6062500476837158
-1.53125
-1.53125
-1.61875
-1.4812500476837158
-1.5625
-1.49375
-1.50625
-1.5187499523162842
-1.5125
-1.50625
-1.475
-1.4625
-1.4625
-1.45
-1.44375
-0.39375001192092896
-0.4125
-0.325
-0.375
-0.425
-0.4125
-0.4125
-0.38125
-0.325
-0.38125
-0.425
-0.38125
-0.3375
-0.325
-0.34375
-0.38125
-0.425
-0.16875
-0.2125
-0.26875001192092896
-0.18125000596046448
-0.225
-0.24375000596046448
-0.34375
-0.18125000596046448
-0.23125
-0.25
-0.30625
-0.35
-0.25625
-1.525
-1.6125
-1.53125
-1.61875
-1.63125
-1.61875
-1.575
-1.61875
-1.53125
-1.5437500476837158
-1.6
-1.6
-1.53125
-1.5437500476837158
-1.6062500476837158
-1.53125
-1.53125
-1.61875
-1.4812500476837158
-1.5625
-1.49375
-1.50625
-1.5187499523162842
-1.5125
-1.50625
-1.475
-1.4625
-1.4625
-1.45
-1.44375
-1.3625
-1.3625
-1.40625
-1.3937499523162842
-1.4
-1.38125
-1.40625
-1.40625
-1.4
-1.40625
-1.38125
-1.3937499523162842
-1.375
-1.3875
-1.3937499523162842
-1.3625
-1.3125
-1.40625
-0.45
-1.375
-0.375
-0.3
0.575
-1.2875
0.25
0.775
0.625
0.725
0.725
0.8
-0.0625
-0.0625
0.20625
-0.01875000074505806
0.03125
0
-0.081249997019767761
-0.01875000074505806
-0.0625
0
-0.0625
0
-0.0625
0
-0.05
0
0
0.125
0.85
0.10625000298023224
0.85
0.925
0.925
0.125
1
1
1
1
1
1
-0.0625
-0.0625
0.20625
-0.01875000074505806
0.03125
0
-0.081249997019767761
-0.01875000074505806
-0.0625
0
-0.0625
0
-0.0625
0
-0.05
0
0
0.125
0.85
0.10625000298023224
0.85
0.925
0.925
0.125
1
1
1
1
1
1
-1.4325521
-1.4351562
-1.4471354
-1.4445312
-1.4497396
-1.4453125
-1.4453125
-1.4533854
-1.4484375
-1.4546875
-1.4382813
-1.4510417
-1.4351562
-1.445052
-1.4497396
-1.4364583
-1.4354167
-1.4661459
-1.3911458
-1.4492188
-1.3911458
-1.3494792
-1.259375
-1.415625
-1.3145833
-1.1583333
-1.2132813
-1.0893229
-1.1346354
-0.8130208
-0.21796875
-0.22057292
-0.18177083
-0.18255208
-0.2096354
-0.2171875
-0.20677084
-0.20130208
-0.19973958
-0.17708333
-0.18854167
-0.15911458
-0.17916666
-0.16432291
-0.14505208
-0.17682292
-0.20390625
-0.044791665
-0.040625
-0.088802084
-0.017187499
-0.0145833315
0.071875
-0.096354164
0.059895832
0.18567708
0.12317709
0.10755209
0.090625
0.49583334
-0.8252604
-0.8278646
-0.8144531
-0.81354165
-0.8296875
-0.83124999391535914
-0.82604164
-0.82734376
-0.8240885
-0.8158854
-0.8134115
-0.80507815
-0.80716145
-0.8046875
-0.7973958
-0.8066406
-0.81966144
-0.7554687
-0.7158854
-0.7690104
-0.70416665
-0.6820313
-0.59374999635231995
-0.7559896
-0.6273438
-0.48632812
-0.5450521
-0.4908854
-0.5220052
-0.15859374
101
85
97
99
95
87
99
94
88
87
111
96
122
92
108
109
100
121
164
126
178
203
267
171
264
356
310
401
418
620
101
85
97
99
95
87
99
94
88
87
111
96
122
92
108
109
100
121
164
126
178
203
267
171
264
356
310
401
418
620
202
170
194
198
190
174
198
188
176
174
222
192
244
184
216
218
200
242
328
252
356
406
534
342
528
712
620
802
836
1240
45
36
49
50
37
33
40
37
40
45
55
58
67
58
69
63
49
104
141
99
154
171
236
124
225
325
278
334
335
586
36
23
18
21
9
10
13
3
14
10
33
26
51
32
37
47
36
42
110
60
117
145
210
107
192
300
253
363
370
582
81
59
67
71
46
43
53
40
54
55
88
84
118
90
106
110
85
146
251
159
271
316
446
231
417
625
531
697
705
1168
56
49
48
49
58
54
59
57
48
42
56
38
55
34
39
46
51
17
23
27
24
32
31
47
39
31
32
67
83
34
65
62
79
78
86
77
86
91
74
77
78
70
71
60
71
62
64
79
54
66
61
58
57
64
72
56
57
38
48
38
121
111
127
127
144
131
145
148
122
119
134
108
126
94
110
108
115
96
77
93
85
90
88
111
111
87
89
105
131
72
1233
1202
1179
1192
1165
1169
1173
1148
1178
1164
1219
1202
1262
1213
1225
1251
1231
1220
1330
1264
1338
1372
1423
1372
1431
1518
1473
1660
1726
1829
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
1233
1202
1179
1192
1165
1169
1173
1148
1178
1164
1219
1202
1262
1213
1225
1251
1231
1220
1330
1264
1338
1372
1423
1372
1431
1518
1473
1660
1726
1829
1132
1117
1082
1093
1070
1082
1074
1054
1090
1077
1108
1106
1140
1121
1117
1142
1131
1099
1166
1138
1160
1169
1156
1201
1167
1162
1163
1259
1308
1209
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
1132
1117
1082
1093
1070
1082
1074
1054
1090
1077
1108
1106
1140
1121
1117
1142
1131
1099
1166
1138
1160
1169
1156
1201
1167
1162
1163
1259
1308
1209
842
850
867
842
871
870
862
880
865
876
842
857
829
860
850
848
844
847
791
843
789
765
739
762
745
692
705
612
610
462
859
875
863
861
865
873
861
866
872
873
849
864
838
868
852
851
860
839
796
834
782
757
693
789
696
604
650
559
542
340
1701
1725
1730
1703
1736
1743
1723
1746
1737
1749
1691
1721
1667
1728
1702
1699
1704
1686
1587
1677
1571
1522
1432
1551
1441
1296
1355
1171
1152
802
)dict";

}  // namespace

// Format 1 gets the row text and every other number, not just 2, gets the column text: an unknown
// format isn't reported here, and a further format with its own dictionary needs its own case. The
// same choice has to be made when a record is written and when it is read, so the number must be
// the one the record was compressed under. The view points into a string literal, so nothing is
// copied, it stays valid for the whole run of the program, and the caller has nothing to free.
std::string_view RecordDictionary(int format) { return format == 1 ? kRows : kColumns; }
