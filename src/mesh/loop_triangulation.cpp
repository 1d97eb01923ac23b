#include "mesh/loop_triangulation.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace {

struct Point2 {
    double x, y;
};

// Twice the signed area of the triangle o a b: positive when o -> a -> b turns
// counter-clockwise.
double Turn(Point2 o, Point2 a, Point2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double Along(Point2 o, Point2 a, Point2 b)
{
    return (a.x - o.x) * (b.x - o.x) + (a.y - o.y) * (b.y - o.y);
}

double SquaredLength(Point2 a, Point2 b) { return Along(a, b, b); }

struct Point3 {
    double x, y, z;
};

Point3 Minus(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Cross(Point3 a, Point3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Scaled(Point3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Projects the loop on the plane through its centroid whose normal is the loop's Newell
// normal, in a basis (u, w) with u x w = normal: the loop then turns counter-clockwise and
// encloses a positive area. The Newell normal is the area-weighted normal of the loop, so
// a planar loop keeps its exact shape and a bent one is seen from its average direction.
// Returns false when the normal vanishes (a loop folded onto itself or a straight line).
bool Project(std::vector<Point2>& out, const Vertex* positions, std::span<const uint32_t> loop)
{
    const size_t n = loop.size();
    std::vector<Point3> p(n);
    Point3 centre{0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const Vertex v = positions[loop[i]];
        p[i] = {v.x, v.y, v.z};
        centre = {centre.x + v.x, centre.y + v.y, centre.z + v.z};
    }
    centre = Scaled(centre, 1.0 / double(n));
    // Centred coordinates: the sums below then lose no digits to a far-away origin.
    for (Point3& q : p)
        q = Minus(q, centre);
    Point3 normal{0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const Point3 c = Cross(p[i], p[(i + 1) % n]);
        normal = {normal.x + c.x, normal.y + c.y, normal.z + c.z};
    }
    const double length = std::sqrt(Dot(normal, normal));
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    normal = Scaled(normal, 1.0 / length);
    // u: across the normal, built from the coordinate axis the normal leans on least.
    const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    const Point3 axis = ax <= ay && ax <= az ? Point3{1, 0, 0}
                        : ay <= az           ? Point3{0, 1, 0}
                                             : Point3{0, 0, 1};
    Point3 u = Cross(axis, normal);
    u = Scaled(u, 1.0 / std::sqrt(Dot(u, u)));
    const Point3 w = Cross(normal, u);
    out.resize(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = {Dot(p[i], u), Dot(p[i], w)};
    return true;
}

// Whether p lies on the segment a b, within the tolerance `flat` on Turn.
bool OnSegment(Point2 a, Point2 b, Point2 p, double flat)
{
    return std::fabs(Turn(a, b, p)) <= flat && Along(a, b, p) >= 0.0 && Along(b, a, p) >= 0.0;
}

// Whether the closed segments a b and c d share a point, touching included.
bool SegmentsMeet(Point2 a, Point2 b, Point2 c, Point2 d, double flat)
{
    const double c1 = Turn(a, b, c), c2 = Turn(a, b, d), c3 = Turn(c, d, a), c4 = Turn(c, d, b);
    const bool apart12 = (c1 > flat && c2 < -flat) || (c1 < -flat && c2 > flat);
    const bool apart34 = (c3 > flat && c4 < -flat) || (c3 < -flat && c4 > flat);
    if (apart12 && apart34)
        return true;
    return OnSegment(a, b, c, flat) || OnSegment(a, b, d, flat) || OnSegment(c, d, a, flat) ||
           OnSegment(c, d, b, flat);
}

// A simple polygon: no side of zero length, no side that turns straight back along the one
// before it, no two other sides that meet. Ear clipping is only sound on such a polygon; on
// any other it may hand back triangles that overlap.
bool IsSimple(const std::vector<Point2>& pts, double flat)
{
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Point2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
        if (SquaredLength(b, c) == 0.0)
            return false;
        if (std::fabs(Turn(a, b, c)) <= flat && Along(b, a, c) > 0.0)
            return false;
    }
    // Every pair of sides, but most are told apart by their boxes alone; the margin keeps
    // sides within the tolerance of touching for the exact test.
    const double margin = std::sqrt(flat);
    std::vector<std::array<double, 4>> boxes(n);  // x0, x1, y0, y1 of each side
    for (size_t i = 0; i < n; ++i) {
        const Point2 a = pts[i], b = pts[(i + 1) % n];
        boxes[i] = {std::min(a.x, b.x) - margin, std::max(a.x, b.x) + margin,
                    std::min(a.y, b.y) - margin, std::max(a.y, b.y) + margin};
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;  // neighbours through the loop's closing side
            if (boxes[i][1] < boxes[j][0] || boxes[j][1] < boxes[i][0] ||
                boxes[i][3] < boxes[j][2] || boxes[j][3] < boxes[i][2])
                continue;
            if (SegmentsMeet(pts[i], pts[i + 1], pts[j], pts[(j + 1) % n], flat))
                return false;
        }
    return true;
}

bool InClosedTriangle(Point2 a, Point2 b, Point2 c, Point2 p, double flat)
{
    return Turn(a, b, p) >= -flat && Turn(b, c, p) >= -flat && Turn(c, a, p) >= -flat;
}

}  // namespace

bool TriangulateLoop(std::vector<Face>& out, const Vertex* positions,
                     std::span<const uint32_t> loop, const EdgeTest& isEdge)
{
    const uint32_t n = uint32_t(loop.size());
    assert(n >= 3);
    std::vector<Point2> pts;
    if (!Project(pts, positions, loop))
        return false;
    // What counts as a straight turn: far below the rounding of float input at the loop's
    // own size, so only points that are in line to double precision count as in line.
    double scale = 0.0;
    for (const Point2& p : pts)
        scale = std::max(scale, p.x * p.x + p.y * p.y);
    const double flat = 1e-12 * scale;
    if (!(scale > 0.0) || !IsSimple(pts, flat))
        return false;

    // The remaining polygon as a ring of positions in `loop`.
    std::vector<uint32_t> prev(n), next(n);
    for (uint32_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    uint32_t remaining = n;
    // Corners that do not turn strictly left. In a simple polygon, when any corner lies in
    // the triangle of a candidate ear, so does one of these (the one nearest the ear's tip),
    // so only these are tested; a convex rim, the common hole, costs no containment test.
    // Clipping only narrows the angles at the ear's neighbours: the list never gains one.
    std::vector<uint32_t> notLeft;
    std::vector<uint8_t> removed(n, 0);
    for (uint32_t i = 0; i < n; ++i)
        if (!(Turn(pts[prev[i]], pts[i], pts[next[i]]) > flat))
            notLeft.push_back(i);
    // An ear at i: i turns strictly left (a straight or right turn would give a flat or
    // folded face), no other remaining corner lies in or on its triangle (the diagonal then
    // runs inside the polygon), and the diagonal is no edge the object already has. Its
    // quality is area over the squared sides, largest for an equilateral triangle: taking
    // the best ear first keeps slivers for last, and makes the result depend on the shape
    // more than on where the loop starts (only ties go to the corner met first). Negative:
    // no ear.
    const auto earQuality = [&](uint32_t i) -> double {
        const uint32_t a = prev[i], c = next[i];
        const Point2 pa = pts[a], pb = pts[i], pc = pts[c];
        const double area = Turn(pa, pb, pc);
        if (!(area > flat))
            return -1.0;
        for (uint32_t k : notLeft)
            if (k != a && k != i && k != c && !removed[k] &&
                InClosedTriangle(pa, pb, pc, pts[k], flat))
                return -1.0;
        if (remaining > 3 && isEdge(loop[a], loop[c]))
            return -1.0;
        return area / (SquaredLength(pa, pb) + SquaredLength(pb, pc) + SquaredLength(pc, pa));
    };
    std::vector<double> quality(n);
    for (uint32_t i = 0; i < n; ++i)
        quality[i] = earQuality(i);

    std::vector<Face> faces;
    faces.reserve(n - 2);
    uint32_t start = 0;  // any remaining position
    while (remaining > 3) {
        uint32_t best = start;
        for (uint32_t k = next[start]; k != start; k = next[k])
            if (quality[k] > quality[best])
                best = k;
        if (!(quality[best] >= 0.0))
            return false;  // stuck: every corner left is reflex, blocked or needs a known edge
        const uint32_t a = prev[best], c = next[best];
        faces.push_back({loop[a], loop[best], loop[c]});
        next[a] = c;
        prev[c] = a;
        --remaining;
        removed[best] = 1;
        start = a;
        // Only the two neighbours see a new triangle; every other ear stays as it was.
        // note: a listed corner that turns left by now stays in notLeft; testing it against
        // an ear is wasted work, never a wrong answer.
        quality[a] = earQuality(a);
        quality[c] = earQuality(c);
    }
    const uint32_t a = prev[start], c = next[start];
    if (!(Turn(pts[a], pts[start], pts[c]) > flat))
        return false;
    faces.push_back({loop[a], loop[start], loop[c]});
    out.insert(out.end(), faces.begin(), faces.end());
    return true;
}
