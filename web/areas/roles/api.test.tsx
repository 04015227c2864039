import { MutationObserver, QueryClient, QueryClientProvider, QueryObserver, useQuery, type QueryKey } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { http, HttpResponse } from "msw";
import { resetConnectionStateForTests } from "@/core/api";
import { API_BASE_URL } from "@/core/config";
import { ServerUnreachableError } from "@/core/errors";
import { isOnline, setOnline } from "@/core/online";
import { server, tokenExpiringIn, setupMockServer } from "@/test/msw";
import {
  createRole,
  deleteRole,
  fetchRoles,
  newRole,
  roleKeys,
  roleMutations,
  rolesQueries,
  updateRole,
  useUpdateRole,
  type Role,
} from "./api";
import { aProject, aRole, fakeRolesService } from "./roles-fixtures";

setupMockServer();

beforeEach(() => {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
});

/** A role with three projects: one without roles, one with an empty list, one with two roles. */
function roleWithLooseProjects(): Role {
  const loose = aProject("p1");
  delete (loose as Partial<typeof loose>).roleIds;
  return aRole("r1", { projects: [loose, aProject("p2", { roleIds: [] }), aProject("p3", { roleIds: ["r9", "r1"] })] });
}

describe("reading roles", () => {
  it.each([
    ["the list", () => fetchRoles().then((roles) => roles[0])],
    ["the roles of a week", () => fetchRoles("2025-03-03").then((roles) => roles[0])],
    ["the answer to a create", () => createRole(newRole("Role r1"))],
    ["the answer to an update", () => updateRole(aRole("r1"))],
  ])("%s reads a project without roles as belonging to the enclosing role", async (_what, read) => {
    const answer = roleWithLooseProjects();
    server.use(
      http.get(`${API_BASE_URL}/roles`, () => HttpResponse.json([answer])),
      http.post(`${API_BASE_URL}/roles`, () => HttpResponse.json(answer)),
      http.put(`${API_BASE_URL}/roles/:id`, () => HttpResponse.json(answer)),
    );
    const role = await read();
    expect(role.projects.map((p) => p.roleIds)).toEqual([["r1"], ["r1"], ["r9", "r1"]]);
  });

  it("asks for the roles of a week by its key", async () => {
    const service = fakeRolesService([aRole("r1")]);
    await fetchRoles("2025-12-29");
    expect(service.reads()[0].search).toBe("?activeFor=2025-12-29");
  });

  it.each([
    ["GET", () => fetchRoles(), "Failed to fetch roles"],
    ["POST", () => createRole(newRole("Family")), "Failed to create role"],
    ["PUT", () => updateRole(aRole("r1")), "Failed to update role"],
    ["DELETE", () => deleteRole("r1"), "Failed to delete role"],
  ] as const)("a refused %s raises its own message", async (method, call, message) => {
    const service = fakeRolesService([aRole("r1")]);
    service.refuse(method);
    await expect(call()).rejects.toThrow(message);
  });
});

describe("writing roles", () => {
  it("a new role is the trimmed name with the star, the default grey, no description and no projects", async () => {
    const service = fakeRolesService([]);
    await createRole(newRole("  Family "));
    expect(service.writes()[0]).toMatchObject({
      method: "POST",
      path: "/roles",
      body: { name: "Family", iconName: "star", color: "#cbd5e1", description: null, projects: [] },
    });
  });

  it("an update sends every writable field, each project reduced to what the service keeps", async () => {
    const service = fakeRolesService([aRole("r1")]);
    const project = aProject("p1", { roleIds: ["r1"], isPaused: true, completedAt: "2025-02-01", sortOrder: 4 });
    await updateRole(aRole("r1", { name: "Work", iconName: "code", color: "#fecaca", description: "Ship it", projects: [project] }));
    expect(service.writes()[0]).toEqual({
      method: "PUT",
      path: "/roles/r1",
      search: "",
      body: {
        name: "Work",
        iconName: "code",
        color: "#fecaca",
        description: "Ship it",
        projects: [{ id: "p1", name: "Project p1", roleIds: ["r1"], isPaused: true, startedAt: "2025-01-06", completedAt: "2025-02-01" }],
      },
    });
  });
});

describe("the update write", () => {
  function setup(roles: Role[]) {
    const service = fakeRolesService(roles);
    const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity }, mutations: { retry: false } } });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    // The list is on screen, so that marking it stale fetches it again.
    const hook = renderHook(() => ({ list: useQuery(rolesQueries.all()), update: useUpdateRole() }), { wrapper });
    const cached = () => client.getQueryData<Role[]>(roleKeys.all);
    return { service, client, hook, cached };
  }

  it("shows the change in the cached list at once and keeps the other roles", async () => {
    const { service, hook, cached } = setup([aRole("r1"), aRole("r2")]);
    await waitFor(() => expect(hook.result.current.list.isSuccess).toBe(true));
    const release = service.hold("PUT");
    act(() => hook.result.current.update.mutate({ ...aRole("r2"), name: "Friends" }));
    await waitFor(() => expect(cached()?.map((r) => r.name)).toEqual(["Role r1", "Friends"]));
    release();
    await waitFor(() => expect(hook.result.current.update.isSuccess).toBe(true));
  });

  it("puts the old list back when the service refuses, and fetches it again", async () => {
    const { service, hook, cached } = setup([aRole("r1", { color: "#fecaca" })]);
    await waitFor(() => expect(hook.result.current.list.isSuccess).toBe(true));
    service.refuse("PUT");
    const release = service.hold("PUT");
    act(() => hook.result.current.update.mutate({ ...aRole("r1"), color: "#bbf7d0" }));
    await waitFor(() => expect(cached()?.[0].color).toBe("#bbf7d0"));
    release();
    await waitFor(() => expect(hook.result.current.update.isError).toBe(true));
    expect(hook.result.current.update.error?.message).toBe("Failed to update role");
    expect(cached()?.[0].color).toBe("#fecaca");
    await waitFor(() => expect(service.reads()).toHaveLength(2));
  });

  it("a fetch cannot bring back a value that a later edit still on its way has replaced", async () => {
    const { service, client, hook, cached } = setup([aRole("r1")]);
    await waitFor(() => expect(hook.result.current.list.isSuccess).toBe(true));
    // The first edit is answered while the second one still waits at the service.
    const releaseFirst = service.hold("PUT");
    act(() => hook.result.current.update.mutate({ ...aRole("r1"), name: "Work" }));
    await waitFor(() => expect(service.writes()).toHaveLength(1));
    const release = service.hold("PUT");
    act(() => hook.result.current.update.mutate({ ...aRole("r1"), name: "Work", color: "#fed7aa" }));
    await waitFor(() => expect(service.writes()).toHaveLength(2));
    releaseFirst();
    await waitFor(() => expect(hook.result.current.update.isPending).toBe(true));
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(cached()?.[0]).toMatchObject({ name: "Work", color: "#fed7aa" });
    release();
    await waitFor(() => expect(service.reads().length).toBeGreaterThan(1));
    await waitFor(() => expect(client.isFetching()).toBe(0));
    expect(cached()?.[0]).toMatchObject({ name: "Work", color: "#fed7aa" });
  });
});

describe("the roles and the rest of the cache", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    resetConnectionStateForTests();
    setOnline(true);
  });

  it("a read of the roles gives up after 20 s without an answer and takes the client offline", async () => {
    vi.useFakeTimers();
    // The service accepts the connection and never answers.
    vi.stubGlobal(
      "fetch",
      vi.fn(
        (_input: RequestInfo | URL, init?: RequestInit) =>
          new Promise<Response>((_resolve, reject) => init?.signal?.addEventListener("abort", () => reject(init.signal?.reason))),
      ),
    );
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const observer = new QueryObserver(client, rolesQueries.all());
    const unsubscribe = observer.subscribe(() => undefined);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(observer.getCurrentResult().error).toBeInstanceOf(ServerUnreachableError);
    expect(isOnline()).toBe(false);
    unsubscribe();
  });

  it("deleting a role marks stale the lists the service changed with it: its tasks, projects, goals and notes went to the trash", async () => {
    fakeRolesService([aRole("r1")]);
    const client = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
    const touched: QueryKey[] = [
      ["roles"],
      ["roles", { activeFor: "2026-01-05" }],
      ["week", "2026-01-05", "calendar"],
      ["role-goals", "r1", { tab: "plan" }],
      ["projects"],
      ["ambitions"],
      ["notes"],
      ["trash"],
      ["tags", "g1", "items"],
    ];
    const untouched: QueryKey[] = [["anniversaries"], ["tokens"]];
    for (const key of [...touched, ...untouched]) client.setQueryData(key, []);
    await new MutationObserver(client, roleMutations.deleteRole()).mutate("r1");
    const stale = (key: QueryKey) => client.getQueryState(key)?.isInvalidated === true;
    expect(touched.filter((key) => !stale(key))).toEqual([]);
    expect(untouched.filter(stale)).toEqual([]);
  });
});
